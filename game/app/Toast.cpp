// The shared toast and the network error table.
#include "game/app/Toast.h"

#include "engine/base/RefPtr.h"
#include "engine/label/Label.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/NineSliceSprite.h"
#include "game/app/GameFont.h"

namespace {

// Shows one message at a time through a single shared node that is reused for every toast.
// displayToast() creates the node on first use, stores the callback and rebuilds the contents
// under the given parent. A scheduled call or an explicit dismiss() then takes it down and runs
// the callback. Network results arrive through displayNexoNetworkError(), which picks the text
// from a code table.
constexpr const char* kDismissKey = "toastDismiss";
constexpr int kToastZOrder = 9999;

engine::RefPtr<Toast>& shared()
{
    static engine::RefPtr<Toast> toast;
    return toast;
}

} // namespace

Toast* Toast::current()
{
    return shared().get();
}

void Toast::displayToast(const std::string& text, engine::Node* parent, int iconKind, Callback callback)
{
    if (!shared()) {
        auto* made = new Toast();
        made->init();
        shared() = made;
        // Drops the creator's reference, leaving the shared pointer as the owner that keeps the
        // toast between showings.
        made->release();
    }
    Toast* toast = shared().get();
    // Replaces the callback of a toast still on screen; the earlier one is then never run.
    toast->callback_ = std::move(callback);
    toast->show(text, parent, iconKind);
}

void Toast::show(const std::string& text, engine::Node* parent, int iconKind)
{
    engine::Director* director = engine::Director::getInstance();
    // Cancels the previous toast's timer first, or it would take the new message down too early.
    director->getScheduler()->unschedule(kDismissKey, this);
    // The node may still hang under an earlier parent, and it must be detached before it can be
    // added to another.
    removeFromParentAndCleanup(false);
    removeAllChildren();
    label_ = nullptr;
    background_ = nullptr;

    const engine::Size window = director->getVisibleSize();
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(window);
    setPosition(director->getVisibleOrigin().x + window.width / 2, director->getVisibleOrigin().y + window.height / 2);
    if (parent) parent->addChild(this, kToastZOrder);

    engine::Label* label = engine::Label::createWithTTF(text, kGameFontFile, 24);
    if (!label) label = engine::Label::create();
    label->setString(text);
    label->setTextColor({253, 248, 226, 255});
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(90, 51);

    engine::Sprite* icon = engine::Sprite::create(iconKind == 0 ? "userinterface/toast_icon_done.png"
                                                                : "userinterface/toast_icon_attention.png");
    if (icon) {
        icon->setAnchorPoint({0, 0});
        icon->setPosition(22, 19);
    }

    engine::Node* background = engine::ui::NineSliceSprite::create("userinterface/toast_darkbg.png", {68, 50, 1, 1});
    if (!background) background = engine::Node::create();
    background->setAnchorPoint({0.5f, 0.5f});
    // The text starts at x 90, so adding 110 leaves 20 points to its right: a label 200 wide gives
    // a background of 310.
    background->setContentSize({label->getContentSize().width + 110, 102});
    background->setPosition(window.width / 2, window.height / 2);
    addChild(background, kToastZOrder);
    if (icon) background->addChild(icon, kToastZOrder);
    background->addChild(label, kToastZOrder);
    label_ = label;
    background_ = background;

    director->getScheduler()->schedule([](float) { Toast::dismiss(); }, this, 0, 0, kDuration, false, kDismissKey);
}

void Toast::dismiss()
{
    if (Toast* toast = shared().get()) toast->dismissNow();
}

void Toast::dismissNow()
{
    engine::Director::getInstance()->getScheduler()->unschedule(kDismissKey, this);
    // A toast that is not under a parent ends here, with its callback left stored and not run.
    if (!getParent()) return;
    if (label_) label_->removeFromParent();
    if (background_) background_->removeFromParent();
    label_ = nullptr;
    background_ = nullptr;
    removeFromParentAndCleanup(false);
    // Taken out before it runs: a callback that shows the next toast stores its own.
    Callback callback = std::move(callback_);
    callback_ = nullptr;
    if (callback) callback();
}

std::string Toast::networkErrorText(int code, const std::string& message)
{
    // Code 0 passes the caller's message through; codes not listed share the general failure text.
    switch (code) {
    case 0: return message;
    case 1:
    case 5: return "帐号或密码错误，请重新输入。";
    case 513:
    case 527:
    case 549:
    case 550: return "连接失败，请检查网络状态后重试。";
    case 519: return "检测不到网络，请连接网络后重试。";
    default: return "连接或处理失败，请重试。";
    }
}

// Returns 0 for code 0 and 1 for any other code, so the caller can tell success from failure.
// Success shows a toast only when there is a message, while a failure always shows one: code 519
// displays the no-network text and returns 1.
int Toast::displayNexoNetworkError(int code, engine::Node* parent, const std::string& message)
{
    if (code == 0) {
        if (!message.empty()) displayToast(message, parent, 1);
        return 0;
    }
    displayToast(networkErrorText(code, message), parent, 1);
    return 1;
}
