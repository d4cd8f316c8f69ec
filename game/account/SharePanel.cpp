// The share panels' common parts: spinner, preview from a snapshot, the post and its toasts.
#include "game/account/SharePanel.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/label/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "game/account/KessaUploadSessionCpp.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/GameFont.h"
#include "game/app/Toast.h"

namespace {
// Drives a share panel from layout loading to the finished post. initPanel builds the root, the
// spinner and share_, and wire then attaches the buttons and the preview, which the snapshot and
// the post rely on. Both of those jobs run through share_, with the spinner turning until its
// callback arrives. A successful post leaves the scene once its toast is done, while a failed one
// gives the send button back.
engine::Node* toastParent() { return engine::Director::getInstance()->getRunningScene(); }
} // namespace

// A missing layout fails the panel, but a missing spinner picture does not: showLoading and
// dismissLoading then simply return. share_ is created last, so it exists only after a true
// result.
bool SharePanel::initPanel(const char* layout)
{
    if (!init()) return false;
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    setContentSize(size);
    setTouchEnabled(true);
    root_ = engine::ui::LayoutReader::widgetFromFile(layout, size);
    if (!root_) {
        engine::log("SharePanel: %s could not be loaded", layout);
        return false;
    }
    addChild(root_);
    spinner_ = engine::Sprite::create(ActivityIndicator::kPicture);
    if (spinner_) {
        spinner_->setAnchorPoint({0.5f, 0.5f});
        spinner_->setPosition(size.width * 0.5f, size.height * 0.5f);
        spinner_->setVisible(false);
        // The high z-order keeps the spinner above the layout and whatever is added to the panel
        // later.
        addChild(spinner_, 10000);
    }
    share_ = KessaShare::create();
    return true;
}

bool SharePanel::wire(engine::ui::Widget* back, engine::ui::Button* send, engine::ui::ImageView* preview)
{
    // Checked before anything is stored or attached, so a false result leaves the panel unwired.
    if (!back || !send || !preview) return false;
    preview_ = preview;
    send_ = send;
    back->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) { backButtonClicked(type); });
    send->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) { sendButtonClicked(type); });
    auto* title = engine::Label::createWithTTF(kSendTitle, kGameFontFile, 34);
    title->setTextColor({112, 35, 1, 255});
    title->setAnchorPoint({0.5f, 0.5f});
    // The title is a child of the button, so its position is in the button's own coordinates: a
    // button 200 wide puts it at x = 100.
    title->setPosition(send->getContentSize().width * 0.5f, 41);
    send->addChild(title, 1);
    return true;
}

void SharePanel::addPanelLabel(engine::ui::Widget* panel, const char* text, float size)
{
    if (!panel) return;
    auto* label = engine::Label::createWithTTF(text, kGameFontFile, size, {panel->getContentSize().width, 0},
                                               engine::TextHAlignment::CENTER);
    label->setTextColor({164, 121, 77, 255});
    label->setAnchorPoint({0.0f, 0.0f});
    label->setPosition(0, 0);
    panel->addProtectedChild(label);
}

void SharePanel::showLoading()
{
    if (!spinner_) return;
    spinner_->setVisible(true);
    // Without this, a second showLoading before a dismissLoading would leave two endless rotations
    // running on the sprite.
    spinner_->stopAllActions();
    spinner_->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, -270.0f)));
}

void SharePanel::dismissLoading()
{
    if (!spinner_) return;
    spinner_->stopAllActions();
    spinner_->setVisible(false);
}

// The callback stops the spinner whether or not the file was written; without a file the preview
// keeps its earlier picture.
void SharePanel::snapshotToPreview(engine::Node* node, const engine::Size& size, const std::string& file)
{
    showLoading();
    share_->saveSnapShot(node, size, file, 0, [this](KessaShare*, KessaShare::PhotoInfo info) {
        if (engine::FileUtils::getInstance()->isFileExist(info.path)) {
            // The same file name every time: the cached texture of an earlier snapshot must go.
            engine::TextureCache::getInstance().removeTextureForKey(info.path);
            preview_->loadTexture(info.path);
            // Remembered so that onExit can drop the texture from the cache.
            pictures_.push_back(info.path);
        }
        dismissLoading();
    });
}

void SharePanel::sendButtonClicked(engine::ui::Widget::TouchEventType type)
{
    if (!KessaUploadSessionCpp::checkNetworkStatus()) {
        Toast::displayToast("当前网络不可用", toastParent(), 1);
        return;
    }
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    showLoading();
    // Blocks a second post while this one is under way. Only the failure callback enables the
    // button again, since success ends in leaving the scene.
    send_->setEnabled(false);
    share_->sendTellet(
        postText(), true,
        [this](KessaShare*, KessaShare::PhotoInfo) {
            dismissLoading();
            Toast::displayToast("分享成功", toastParent(), 0, [] { engine::Director::getInstance()->popScene(); });
        },
        [this](KessaShare*, KessaShare::PhotoInfo, std::string) {
            dismissLoading();
            send_->setEnabled(true);
            Toast::displayToast("分享失败，请重试", toastParent(), 1);
        });
}

void SharePanel::backButtonClicked(engine::ui::Widget::TouchEventType type)
{
    if (type == engine::ui::Widget::TouchEventType::ENDED) engine::Director::getInstance()->popScene();
}

void SharePanel::onExit()
{
    // The callbacks given to share_ capture this panel by plain pointer, so they are dropped
    // before a late answer could reach a panel that is gone.
    share_->removeAllBlock();
    for (const std::string& picture : pictures_) engine::TextureCache::getInstance().removeTextureForKey(picture);
    Layout::onExit();
}
