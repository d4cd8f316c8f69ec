// What both share panels have: the layout, the spinner, the preview, the send and back buttons.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/Layout.h"
#include "game/account/KessaShare.h"

#include <string>
#include <vector>

namespace engine {
class Sprite;
}
namespace engine::ui {
class Button;
class ImageView;
}

class SharePanel : public engine::ui::Layout {
public:
    static constexpr const char* kSendTitle = "分享到Kessa";

    void showLoading();
    void dismissLoading();
    // Every touch phase: without network a toast and nothing else; on release the post.
    void sendButtonClicked(engine::ui::Widget::TouchEventType type);
    void backButtonClicked(engine::ui::Widget::TouchEventType type);

    void onExit() override;

    // Looked at by tests.
    KessaShare* getShare() const { return share_.get(); }
    engine::ui::ImageView* getPreview() const { return preview_; }
    engine::ui::Button* getSendButton() const { return send_; }
    engine::Sprite* getSpinner() const { return spinner_; }

protected:
    // Loads `layout`, wires `back` and `send`, and finds `preview`; false when one is missing.
    bool initPanel(const char* layout);
    bool wire(engine::ui::Widget* back, engine::ui::Button* send, engine::ui::ImageView* preview);
    // A label in the game font, coloured, as wide as `panel`, at its bottom-left.
    static void addPanelLabel(engine::ui::Widget* panel, const char* text, float size);
    // Saves `node` as `file` and shows it as the preview once written.
    void snapshotToPreview(engine::Node* node, const engine::Size& size, const std::string& file);
    // The text of the post.
    virtual std::string postText() const = 0;

    engine::ui::Widget* root_ = nullptr;
    engine::RefPtr<KessaShare> share_;
    // Pictures dropped from the texture cache when the panel is left.
    std::vector<std::string> pictures_;

private:
    engine::ui::ImageView* preview_ = nullptr;
    engine::ui::Button* send_ = nullptr;
    engine::Sprite* spinner_ = nullptr;
};
