// AtlasLabel glyph placement.
#include "engine/ui/AtlasLabel.h"

namespace engine::ui {

// Draws a string by copying one atlas cell per character. The create method refuses an unreadable
// picture and cell sizes that are not positive, because draw divides by them. It stores the cell
// size before calling setString, which computes the content size from it.
AtlasLabel* AtlasLabel::create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                               char startChar)
{
    Picture atlas = loadPicture(charMapFile, TextureResType::LOCAL);
    if (!atlas.valid() || itemWidth <= 0 || itemHeight <= 0) return nullptr;
    AtlasLabel* label = createAutoreleased<AtlasLabel>();
    label->atlas_ = atlas;
    label->itemWidth_ = itemWidth;
    label->itemHeight_ = itemHeight;
    label->startChar_ = startChar;
    label->setString(text);
    return label;
}

bool AtlasLabel::init()
{
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void AtlasLabel::setString(const std::string& text)
{
    text_ = text;
    setContentSize({float(itemWidth_ * int(text.size())), float(itemHeight_)});
}

void AtlasLabel::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    int columns = int(atlas_.size().width) / itemWidth_;
    int rows = int(atlas_.size().height) / itemHeight_;
    if (columns <= 0 || rows <= 0) return;
    Color4B color(getDisplayedColor(), getDisplayedOpacity());
    for (size_t i = 0; i < text_.size(); ++i) {
        // Unsigned values keep characters above 127 from turning negative. With startChar '0', 16
        // × 16 cells and 10 columns, 'A' is 65 - 48 = 17, so column 7, row 1, and its source
        // starts at (112, 16).
        int cell = static_cast<unsigned char>(text_[i]) - static_cast<unsigned char>(startChar_);
        if (cell < 0 || cell >= columns * rows) continue;
        Rect source(float(cell % columns * itemWidth_), float(cell / columns * itemHeight_), float(itemWidth_),
                    float(itemHeight_));
        // Placed by the index in the text, so a skipped character leaves a gap.
        paintPicture(renderer, nodeToWorld, atlas_, Rect(float(i * itemWidth_), 0, float(itemWidth_), float(itemHeight_)),
                     color, source);
    }
}

} // namespace engine::ui
