// One item card of the browser: picture (shown by path or by address), description, badge, mark.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/Layout.h"
#include "game/catalogue/OnlineImageView.h"

#include <string>

namespace engine {
class Label;
}
class ActivityIndicator;
class PushButton;

// Built from "PageButtonLayer_1.json" stretched to the card's size. The whole card is tapped
// through one clear push button laid over it; the screen gives that button its sound, tag
// and handler.
class PageButtonLayer : public engine::ui::Layout, public OnlineImageViewDelegate {
public:
    static constexpr const char* kLayoutFile = "PageButtonLayer_1.json";
    static constexpr const char* kPlaceholder = "userinterface/closet/myclothe_staff_default.png";
    static constexpr const char* kLoadFailed = "userinterface/closet/myclothe_staff_loadfail.png";
    static constexpr const char* kGiftBadge = "userinterface/deco/myclothe_card_gift.png";
    static constexpr int kRewardFlag = 2;
    static const engine::Size kDefaultSize;

    static PageButtonLayer* create();
    static PageButtonLayer* create(const engine::Size& size);
    ~PageButtonLayer() override;

    void setSelected(bool selected);
    bool isSelected() const;
    void setIsMale(bool male);
    // "" hides the label.
    void setDesc(const std::string& text);
    // A file that exists is shown with the picture area at the top; "" (or a file that is not
    // there) shows the placeholder at its own size with the area centred.
    void setImage(const std::string& path);
    // A catalogue picture by address, kept as the thumbnail of `localPath`.
    void setImageURL(const std::string& url, const std::string& localPath);
    void setPlaceholdImage(const std::string& path);
    // Bit 1 (value 2) marks a reward item with the gift badge.
    void setLabelTag(int flags);
    void setImageLayerSize(const engine::Size& size);
    void setImageLayerPosition(const engine::Vec2& point);
    void startAnimating();
    void stopAnimating();
    // Unselected, placeholder, no description, no badge.
    void reset();

    PushButton* getButton() const { return button_; }
    OnlineImageView* getImageView() const { return imageView_; }
    engine::ui::Layout* getImageLayer() const { return imageLayer_; }
    engine::Label* getDescLabel() const { return label_; }
    engine::ui::Widget* getBadge() const { return badge_; }
    ActivityIndicator* getIndicator() const { return indicator_; }

    void OnlineImageViewDidFailToDownloadImage(OnlineImageView* view, const std::string& url) override;
    void OnlineImageViewDidFinishDownloadingImage(OnlineImageView* view, const std::string& url,
                                                  const std::string& path) override;

private:
    bool initWithSize(const engine::Size& size);
    void alignImageLayerTop();
    void centreImageLayer();
    void layOutAgain();

    engine::ui::Widget* root_ = nullptr;
    engine::ui::Widget* mark_ = nullptr;
    engine::ui::Layout* imageLayer_ = nullptr;
    engine::ui::Layout* descLayer_ = nullptr;
    engine::ui::Widget* badge_ = nullptr;
    OnlineImageView* imageView_ = nullptr;
    ActivityIndicator* indicator_ = nullptr;
    engine::Label* label_ = nullptr;
    PushButton* button_ = nullptr;
    std::string placeholder_ = kPlaceholder;
    // Held while a picture is on its way, so the answer finds the card.
    engine::RefPtr<PageButtonLayer> waiting_;
};
