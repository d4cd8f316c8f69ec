// The guestbook card: its layout, the photo bound to the photo area, the cut name.
#include "game/scenes/NoteCell.h"

#include "engine/base/Log.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"
#include "game/app/GameFont.h"
#include "game/catalogue/OnlineImageView.h"

namespace {
constexpr int kPhotoTag = 50;
constexpr int kNameTag = 51;
constexpr int kDateTag = 52;
constexpr int kTextTag = 53;
} // namespace

// A card that fails halfway is deleted and null returned. A good one is autoreleased, so the
// caller must add or retain it to keep it.
NoteCell* NoteCell::create()
{
    auto* cell = new NoteCell();
    if (!cell->initCell()) {
        delete cell;
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

bool NoteCell::initCell()
{
    if (!init()) return false;
    setContentSize(cellSize());
    root_ = engine::ui::LayoutReader::widgetFromFile(kLayoutFile);
    if (!root_) {
        engine::log("NoteCell: %s could not be loaded", kLayoutFile);
        return false;
    }
    addChild(root_);
    photoArea_ = root_->seekWidgetByTag(kPhotoTag);
    name_ = dynamic_cast<engine::ui::Text*>(root_->seekWidgetByTag(kNameTag));
    date_ = dynamic_cast<engine::ui::Text*>(root_->seekWidgetByTag(kDateTag));
    text_ = dynamic_cast<engine::ui::Text*>(root_->seekWidgetByTag(kTextTag));
    // A tag on a widget of the wrong type also ends as null here. Since creation fails then, the
    // setters use these pointers unchecked.
    if (!photoArea_ || !name_ || !date_ || !text_) {
        engine::log("NoteCell: %s lacks its photo, name, date or text", kLayoutFile);
        return false;
    }
    for (engine::ui::Text* text : {name_, date_, text_}) text->setFontName(kGameFontFile);
    name_->setFontSize(22);
    text_->setFontSize(22);
    date_->setFontSize(14);

    photo_ = OnlineImageView::create();
    photo_->setAnchorPoint({0.5f, 0.0f});
    photoArea_->addChild(photo_);
    setCharacterPhotoBoundSize(photoArea_->getContentSize());
    return true;
}

// With size 22 and width 236, ten characters (220) stay whole. Twelve are cut to eleven plus
// "...", as 11 × 22 = 242 is the first to pass. Exactly eleven stay whole, and so does any name
// when the font size is not positive.
std::string NoteCell::cutUserName(const std::string& name, float fontSize, float maxWidth)
{
    const std::size_t count = engine::ui::utf8Length(name);
    if (static_cast<float>(count) * fontSize < maxWidth || fontSize <= 0.0f) return name;
    for (std::size_t k = 1; k <= count; ++k)
        if (static_cast<float>(k) * fontSize > maxWidth) {
            // A name that passes the width only with its last character is cut by nothing.
            if (k == count) break;
            return engine::ui::utf8Prefix(name, k) + "...";
        }
    return name;
}

void NoteCell::setCharacterPhotoBoundSize(const engine::Size& size)
{
    photo_->setContentSize(size);
    // Together with the bottom-middle anchor this centres the photo on the area's lower edge: in
    // an area 200 wide, a photo of 120 spans 40 to 160.
    photo_->setPosition({photoArea_->getContentSize().width * 0.5f, 0.0f});
}

void NoteCell::setCharacterPhotoPlaceHolder(const std::string& file) { photo_->setPlacehold(file); }

void NoteCell::setCharacterPhoto(const std::string& file) { photo_->loadTexture(file); }

void NoteCell::setCharacterPhotoUrl(const std::string& url, const std::string& imageId)
{
    // With either part empty nothing is loaded, and the picture or placeholder set before stays.
    if (!url.empty() && !imageId.empty()) photo_->setImageURL(url, imageId);
}

// The cut uses the label's current font size, so initCell must have set it first; date and note
// text are shown uncut.
void NoteCell::setUserName(const std::string& text) { name_->setString(cutUserName(text, name_->getFontSize(), kNameMaxWidth)); }
void NoteCell::setDateTime(const std::string& text) { date_->setString(text); }
void NoteCell::setUserInput(const std::string& text) { text_->setString(text); }
