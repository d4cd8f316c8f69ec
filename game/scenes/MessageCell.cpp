// The message row: its layout, the masked head picture and the scrolling description.
#include "game/scenes/MessageCell.h"

#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "game/app/GameFont.h"
#include "game/catalogue/OnlineImageView.h"
#include "game/scenes/ScrollingLabel.h"

namespace {
// Tags of the row's widgets in the layout file. All six are required, unlike the optional buttons
// of the panels.
constexpr int kAvatarTag = 30;
constexpr int kNewTag = 31;
constexpr int kClipTag = 32;
constexpr int kDescTag = 33;
constexpr int kTimeTag = 34;
constexpr int kButtonTag = 35;
} // namespace

MessageCell* MessageCell::create()
{
    auto* cell = new MessageCell();
    if (!cell->initCell()) {
        // Not autoreleased yet at this point, so a failed cell is deleted directly.
        delete cell;
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

bool MessageCell::initCell()
{
    if (!init()) return false;
    setContentSize(cellSize());
    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile(kLayoutFile);
    if (!root) {
        engine::log("MessageCell: %s could not be loaded", kLayoutFile);
        return false;
    }
    addChild(root);
    engine::ui::Widget* avatar = root->seekWidgetByTag(kAvatarTag);
    newMark_ = root->seekWidgetByTag(kNewTag);
    descClip_ = root->seekWidgetByTag(kClipTag);
    desc_ = dynamic_cast<engine::ui::Text*>(root->seekWidgetByTag(kDescTag));
    time_ = dynamic_cast<engine::ui::Text*>(root->seekWidgetByTag(kTimeTag));
    button_ = dynamic_cast<engine::ui::Button*>(root->seekWidgetByTag(kButtonTag));
    // The casts give null for a widget of the wrong type as well as for a missing one. As this
    // check lets no incomplete cell out of create, the setters use the pointers without testing
    // them.
    if (!avatar || !newMark_ || !descClip_ || !desc_ || !time_ || !button_) {
        engine::log("MessageCell: %s lacks one of its widgets", kLayoutFile);
        return false;
    }
    desc_->setFontName(kGameFontFile);
    time_->setFontName(kGameFontFile);
    // Cuts the description off at the edges of its area, so a text wider than that does not run
    // into the row's other widgets.
    descClip_->setClippingEnabled(true);

    const engine::Size area = avatar->getContentSize();
    head_ = OnlineImageView::create();
    head_->setContentSize(area);
    // Picture and mask share the centre of the avatar area; the picture is also given the area's
    // full size.
    head_->setAnchorPoint({0.5f, 0.5f});
    head_->setPosition({area.width * 0.5f, area.height * 0.5f});
    avatar->addChild(head_);
    auto* mask = engine::ui::ImageView::create(kRoundMask);
    mask->setPosition({area.width * 0.5f, area.height * 0.5f});
    // Z-order 1 puts the mask above the picture, whatever image is loaded into it later.
    avatar->addChild(mask, 1);
    button_->addClickEventListener([this](engine::Ref*) {
        // The delegate is read at the time of the click, so it can be set or changed after the
        // cell is built; without one the click is ignored.
        if (delegate_) delegate_->onMessageCellButtonClicked(this);
    });
    return true;
}

void MessageCell::setHeadIcon(const std::string& file)
{
    // The same file is both the placeholder and the picture loaded now, which also replaces what a
    // recycled row showed before.
    head_->setPlacehold(file);
    head_->loadTexture(file);
}

void MessageCell::setHeadIconUrl(const std::string& url)
{
    // An empty address changes nothing, so setHeadIcon has to come first to clear a recycled row's
    // picture.
    if (!url.empty()) head_->setImageURL(url, false);
}

void MessageCell::setIsNew(bool isNew) { newMark_->setVisible(isNew); }
void MessageCell::setTime(const std::string& text) { time_->setString(text); }

void MessageCell::setDesc(const std::string& text)
{
    desc_->setString(text);
    // Follows setString because the placing depends on the size of the new text; the area comes
    // from the layout file, not from a constant.
    ScrollingLabel::place(desc_, descClip_->getContentSize(), false);
}

void MessageCell::setButtonIcon(const std::string& normal, const std::string& pressed, const std::string& disabled)
{
    button_->loadTextures(normal, pressed, disabled);
}
