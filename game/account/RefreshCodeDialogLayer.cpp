// The verification-code dialog, built in code over the dialog's pictures.
#include "game/account/RefreshCodeDialogLayer.h"

#include "engine/label/Label.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/NineSliceSprite.h"
#include "engine/ui/TextField.h"
#include "game/app/GameFont.h"
#include "game/app/PushButton.h"

namespace {

// Shows a picture loaded from a path, takes up to eight characters of text and passes them on
// through a callback. create() runs initDialog(), which places the panel, text, picture, field and
// two buttons around one centred rectangle. The dialog neither fetches pictures nor checks codes:
// its buttons just call the callbacks, and the picture changes when reloadPicture() is called. The
// callbacks are looked up at click time, so they can be set after create().
const engine::Color4B kTextColor{112, 77, 40, 255};
constexpr float kPanelWidth = 600, kPanelHeight = 420;

// Builds both picture paths from one stem: "dialog_done" gives dialog_done_a.png and
// dialog_done_b.png. When this returns null, initDialog() goes on without that button.
engine::ui::Button* makeButton(const char* picture, const char* title)
{
    const std::string base = std::string("userinterface/dialog/") + picture;
    engine::ui::Button* button = PushButton::create(base + "_a.png", base + "_b.png");
    if (!button) return nullptr;
    button->setTitleFontName(kGameFontFile);
    button->setTitleFontSize(28);
    button->setTitleColor({kTextColor.r, kTextColor.g, kTextColor.b});
    button->setTitleText(title);
    button->setPressedActionEnabled(true);
    return button;
}

} // namespace

RefreshCodeDialogLayer* RefreshCodeDialogLayer::create(const std::string& picturePath)
{
    auto* dialog = new RefreshCodeDialogLayer();
    if (dialog->init() && dialog->initDialog(picturePath)) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool RefreshCodeDialogLayer::initDialog(const std::string& picturePath)
{
    path_ = picturePath;
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    setContentSize(size);
    setTouchEnabled(true); // modal: the login screen behind gets no touches
    setBackGroundColorType(BackGroundColorType::SOLID);
    setBackGroundColor({10, 5, 0});
    setBackGroundColorOpacity(160);

    // Lower left corner of the centred panel. On a 1136 x 640 screen left is 268 and bottom is
    // 110.
    const float left = (size.width - kPanelWidth) / 2, bottom = (size.height - kPanelHeight) / 2;
    if (auto* panel = engine::ui::NineSliceSprite::create("userinterface/dialog/dialog_bg.png", {44, 32, 32, 64})) {
        panel->setContentSize({kPanelWidth, kPanelHeight});
        panel->setAnchorPoint({0, 0});
        panel->setPosition(left, bottom);
        addChild(panel);
    }
    // Height 0 leaves the text free to grow; the top anchor makes it grow downwards from a fixed
    // edge.
    if (auto* text = engine::Label::createWithTTF(kText, kGameFontFile, 24, {kPanelWidth - 80, 0})) {
        text->setTextColor(kTextColor);
        text->setAnchorPoint({0.5f, 1});
        text->setPosition(size.width / 2, bottom + kPanelHeight - 36);
        addChild(text, 1);
    }
    picture_ = engine::ui::ImageView::create();
    picture_->setAnchorPoint({0, 0.5f});
    picture_->setPosition({left + 50, bottom + 150});
    addChild(picture_, 1);
    // path_ and picture_ must be set by now. field_ is still null, so this first load clears no
    // text.
    reloadPicture();

    field_ = engine::ui::TextField::create(kPlaceholder, kGameFontFile, 26);
    if (field_) {
        field_->setBackgroundImage(kFieldBackground);
        field_->setContentSize({260, 60});
        field_->setTextColor(kTextColor);
        field_->setMaxLengthEnabled(true);
        field_->setMaxLength(8);
        field_->setAnchorPoint({0, 0.5f});
        field_->setPosition({left + kPanelWidth - 50 - 260, bottom + 150});
        addChild(field_, 1);
    }
    refreshButton_ = makeButton("dialog_cancel", "看不清");
    commitButton_ = makeButton("dialog_done", "确定");
    if (refreshButton_) {
        refreshButton_->setPosition({size.width / 2 - 120, bottom + 64});
        refreshButton_->addClickEventListener([this](engine::Ref*) {
            if (refresh_) refresh_();
        });
        addChild(refreshButton_, 1);
    }
    if (commitButton_) {
        commitButton_->setPosition({size.width / 2 + 120, bottom + 64});
        commitButton_->addClickEventListener([this](engine::Ref*) {
            // Without a field the callback still runs, with an empty string.
            if (commit_) commit_(field_ ? field_->getString() : std::string());
        });
        addChild(commitButton_, 1);
    }
    return true;
}

void RefreshCodeDialogLayer::reloadPicture()
{
    if (!picture_ || path_.empty()) return;
    // The cache finds textures by path, so without this step the load below would get the old
    // picture again.
    engine::TextureCache::getInstance().removeTextureForKey(path_);
    picture_->loadTexture(path_);
    // Counts load attempts; whether the file could be read is not checked.
    ++loads_;
    // What was typed belongs to the picture that went.
    if (field_) field_->setString("");
}
