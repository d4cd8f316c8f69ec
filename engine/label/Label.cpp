// Label text kept in a texture and drawn as one tinted quad.
#include "engine/label/Label.h"

#include "engine/label/FontCache.h"
#include "engine/render/QuadCorners.h"
#include "engine/render/Renderer.h"

#include <cmath>

namespace engine {

// Text and style changes end in updateContent(), which renders the string through rasterizeText(),
// stores the image in a texture and sets the node's content size at once. draw() then only places
// that texture as a quad and mixes the colours, so moving or tinting a label renders no text.
// Setters compare with the stored value first, because each pass through updateContent() costs a
// full render.
Label::Label()
{
    setAnchorPoint({0.5f, 0.5f});
}

Label* Label::create()
{
    return createAutoreleased<Label>();
}

// The new label is autoreleased only after its font has opened; on failure it is deleted directly,
// as no pool knows of it yet.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    auto* label = new Label();
    if (!label->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool Label::init()
{
    return Node::init();
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                        TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (!Node::init()) return false;
    // Tested before any member is assigned, so a failed call leaves text and style as they were.
    // Sizes are rounded to whole pixels, halves upwards: 12.5 opens the font at 13.
    if (!FontCache::getInstance().getFont(fontFile, int(std::lround(fontSize)))) return false;
    text_ = text;
    style_.fontFile = fontFile;
    style_.fontSize = int(std::lround(fontSize));
    style_.dimensions = dimensions;
    style_.hAlignment = hAlignment;
    style_.vAlignment = vAlignment;
    updateContent();
    return true;
}

void Label::setString(const std::string& text)
{
    if (text == text_) return;
    text_ = text;
    updateContent();
}

bool Label::setTTFConfig(const std::string& fontFile, float fontSize)
{
    int size = int(std::lround(fontSize));
    // The font is opened before the comparison, so an unusable font gives false and the old style
    // stays in use.
    if (!FontCache::getInstance().getFont(fontFile, size)) return false;
    if (fontFile == style_.fontFile && size == style_.fontSize) return true;
    style_.fontFile = fontFile;
    style_.fontSize = size;
    updateContent();
    return true;
}

// The result is dropped: on a label without a font the call fails and the size is not stored.
void Label::setFontSize(float fontSize)
{
    setTTFConfig(style_.fontFile, fontSize);
}

void Label::setMaxLineWidth(float width)
{
    if (width == style_.maxLineWidth) return;
    style_.maxLineWidth = width;
    updateContent();
}

void Label::setDimensions(float width, float height)
{
    if (Size(width, height) == style_.dimensions) return;
    style_.dimensions = Size(width, height);
    updateContent();
}

void Label::setAlignment(TextHAlignment hAlignment)
{
    setAlignment(hAlignment, style_.vAlignment);
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (hAlignment == style_.hAlignment && vAlignment == style_.vAlignment) return;
    style_.hAlignment = hAlignment;
    style_.vAlignment = vAlignment;
    updateContent();
}

void Label::updateContent()
{
    if (style_.fontFile.empty()) {
        // No font yet: nothing to measure.
        lines_.clear();
        hasImage_ = false;
        Node::setContentSize(style_.dimensions);
        return;
    }
    RasterizedText result = rasterizeText(text_, style_);
    ++renderCount_;
    lines_ = std::move(result.lines);
    // A null image clears the flag but keeps the old texture object, which the next non-empty text
    // refills; draw() must therefore test the flag and not the texture alone.
    hasImage_ = result.image != nullptr;
    if (hasImage_) {
        if (texture_) {
            texture_->updateWithImage(result.image);
        } else {
            texture_ = Texture::createWithImage(result.image);
        }
    }
    Node::setContentSize(result.size);
}

void Label::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (!hasImage_ || !texture_) return;
    float w = float(texture_->getPixelsWide()), h = float(texture_->getPixelsHigh());
    TexturedQuad quad;
    setQuadPositions(quad, nodeToWorld, {0, 0}, {w, h});
    quad.texCoords[0] = {0, 1};
    quad.texCoords[1] = {1, 1};
    quad.texCoords[2] = {0, 0};
    quad.texCoords[3] = {1, 0};
    const Color3B& tint = getDisplayedColor();
    // Dividing by 255 leaves a channel unchanged under a full tint: 200 with tint 255 stays 200,
    // with tint 128 it becomes 100.
    quad.color = Color4B(uint8_t(textColor_.r * tint.r / 255), uint8_t(textColor_.g * tint.g / 255),
                         uint8_t(textColor_.b * tint.b / 255),
                         uint8_t(textColor_.a * getDisplayedOpacity() / 255));
    renderer.drawQuad(texture_.get(), quad);
}

} // namespace engine
