// An image widget that shows a picture given by address, with a placeholder until it arrives.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/ImageView.h"
#include "game/catalogue/gif/CacheGif.h"

#include <string>

namespace engine {
class EventCustom;
class EventListenerCustom;
} // namespace engine

class OnlineImageView;

// Owners hear how the view's downloads end; every operation does nothing by default.
class OnlineImageViewDelegate {
public:
    virtual ~OnlineImageViewDelegate() = default;
    virtual void OnlineImageViewDidBeginDownloadingImage(OnlineImageView* view, const std::string& url) {}
    virtual void OnlineImageViewDidFailToDownloadImage(OnlineImageView* view, const std::string& url) {}
    virtual void OnlineImageViewDidFinishDownloadingImage(OnlineImageView* view, const std::string& url,
                                                          const std::string& path) {}
};

class OnlineImageView : public engine::ui::ImageView {
public:
    static OnlineImageView* create();
    OnlineImageView() = default;
    ~OnlineImageView() override;

    // Not owned; owners assign it directly and clear it before they die.
    OnlineImageViewDelegate* delegate = nullptr;

    // Kept only when the file can be found; does not change what is shown.
    void setPlacehold(const std::string& path);
    const std::string& getPlacehold() const { return placeholder_; }
    // A scale above 0 is used for every plain picture instead of fitting it.
    void setConstScale(float scale) { constScale_ = scale; }

    // A picture by address, cached under the address's digest; shown at once when cached and
    // fetched again when `refresh`.
    void setImageURL(const std::string& url, bool refresh);
    // A catalogue picture, cached as the thumbnail of `name`.
    void setImageURL(const std::string& url, const std::string& name);

    virtual void loadTexture(const std::string& path);
    // The engine's form, passed through, so that the one above does not hide it.
    void loadTexture(const std::string& file, engine::ui::TextureResType type) override
    {
        ImageView::loadTexture(file, type);
    }
    // Shrinks the view so a picture of `size` fits the fit size; never enlarges.
    void updateContentScale(const engine::Size& size);
    void registListener(const std::string& name);
    // A download was started and has not answered yet.
    bool isWaiting() const { return listener_ != nullptr; }
    void unregistListener();
    void imageDownloadDidFinish(engine::EventCustom* event);

    void setContentSize(const engine::Size& size) override;
    void setSize(const engine::Size& size) override;
    const engine::Size& getFitSize() const { return fitSize_; }
    // The animated picture shown, null for a plain one.
    CacheGif* getGif() const { return gif_.get(); }

private:
    void recordFitSize(const engine::Size& size);
    void removeGif();

    std::string placeholder_;
    engine::Size fitSize_;
    float constScale_ = 0;
    engine::RefPtr<engine::EventListenerCustom> listener_;
    engine::RefPtr<CacheGif> gif_;
};
