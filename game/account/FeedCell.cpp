// The mood cell's layout and its two looks.
#include "game/account/FeedCell.h"

#include "engine/base/Log.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "game/app/GameFont.h"

namespace {
// Builds a mood cell from a layout file and switches it between a plain and a highlighted look.
// create() hands out a cell only after initCell() has found the four widgets, so the setters use
// those pointers unchecked. A cell keeps its last icon, label and highlight, so a table that
// reuses it has to set them again.
constexpr int kIconTag = 2;
constexpr int kLabelTag = 3;
constexpr int kFrameTag = 4;
constexpr int kTickTag = 5;
} // namespace

FeedCell* FeedCell::create()
{
    auto* cell = new FeedCell();
    if (!cell->initCell()) {
        delete cell;
        return nullptr;
    }
    cell->autorelease();
    return cell;
}

bool FeedCell::initCell()
{
    if (!init()) return false;
    setContentSize(cellSize());
    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile(kLayoutFile);
    if (!root) {
        engine::log("FeedCell: %s could not be loaded", kLayoutFile);
        return false;
    }
    addChild(root);
    icon_ = dynamic_cast<engine::ui::ImageView*>(root->seekWidgetByTag(kIconTag));
    label_ = dynamic_cast<engine::ui::Text*>(root->seekWidgetByTag(kLabelTag));
    frame_ = root->seekWidgetByTag(kFrameTag);
    tick_ = root->seekWidgetByTag(kTickTag);
    // dynamic_cast gives null for a widget of the wrong type as well as for a missing one, so both
    // cases end here and create() deletes the cell.
    if (!icon_ || !label_ || !frame_ || !tick_) {
        engine::log("FeedCell: %s lacks one of its widgets", kLayoutFile);
        return false;
    }
    label_->setFontName(kGameFontFile);
    label_->setFontSize(18);
    label_->setString("默认");
    setSelected(false);
    return true;
}

void FeedCell::setIcon(const std::string& file) { icon_->loadTexture(file); }
void FeedCell::setLabel(const std::string& text) { label_->setString(text); }

void FeedCell::setSelected(bool selected)
{
    selected_ = selected;
    frame_->setVisible(selected);
    tick_->setVisible(selected);
    label_->setTextColor(selected ? engine::Color4B(150, 70, 0, 255) : engine::Color4B(187, 120, 50, 255));
}
