// The modal dialog: a text and one or two buttons over a dimmed screen, shown above every scene.
#pragma once

#include "engine/ui/Layout.h"

#include <functional>
#include <string>

namespace engine {
class Label;
class Scene;
namespace ui {
class Button;
}
} // namespace engine

class DialogLayer : public engine::ui::Layout {
public:
    using Callback = std::function<void()>;

    static constexpr const char* kLayoutFile = "DialogUI_1.json";
    static constexpr int kPanelTag = 4;
    static constexpr int kCancelTag = 5;
    static constexpr int kDoneTag = 6;
    static constexpr int kContentTag = 7;

    // nullptr when the layout cannot be built.
    static DialogLayer* createDialog(bool showCancel, bool showDone);
    static DialogLayer* create() { return createDialog(true, true); }

    void setContentText(const std::string& text);
    void setCancelButtonText(const std::string& text);
    void setDoneButtonText(const std::string& text);
    // The dialog never closes itself; the callbacks call dismiss().
    void closeButtonListener(Callback callback) { closeCallback_ = std::move(callback); }
    void operateButtonListener(Callback callback) { operateCallback_ = std::move(callback); }
    // Runs once when the dialog leaves the screen, whichever way it goes.
    void setLeaveCallback(Callback callback) { leaveCallback_ = std::move(callback); }

    // Installs the dialog, wrapped in a scene of its own, as the notification node.
    void show();
    // Takes the dialog away; the notification node is cleared only while it still holds this
    // dialog, so an older dialog going cannot take a newer one with it.
    void dismiss();
    void setOpacity(uint8_t opacity) override;

    engine::Label* getContentLabel() const { return content_; }
    engine::ui::Button* getCancelButton() const { return cancel_; }
    engine::ui::Button* getDoneButton() const { return done_; }

    void onExit() override;

private:
    bool initDialog(bool showCancel, bool showDone);

    engine::Label* content_ = nullptr;
    engine::ui::Button* cancel_ = nullptr;
    engine::ui::Button* done_ = nullptr;
    Callback closeCallback_;
    Callback operateCallback_;
    Callback leaveCallback_;
};
