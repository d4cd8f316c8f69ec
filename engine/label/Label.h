// A node showing TrueType text: wrapped, aligned, tinted, rendered once per change of text or style.
#pragma once

#include "engine/label/TextRasterizer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

#include <string>

namespace engine {

// The glyphs are rendered white into a texture when the text or the style (font, size,
// widths, alignment) changes; colour, opacity and the text colour only tint the quad. The
// content size is the measured text, or the fixed dimensions where they are set, and is
// current as soon as a setter returns. The anchor starts at the centre.
class Label : public Node {
public:
    static Label* create();
    // nullptr when the font cannot be opened.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);

    Label();
    bool init() override;
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextHAlignment hAlignment, TextVAlignment vAlignment);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    // Font file and size together; false when the font cannot be opened (nothing changes).
    bool setTTFConfig(const std::string& fontFile, float fontSize);
    const std::string& getFontFile() const { return style_.fontFile; }
    void setFontSize(float fontSize);
    float getFontSize() const { return float(style_.fontSize); }

    // The colour of the glyphs with its alpha, multiplied by the node's colour and opacity.
    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }

    // Lines wrap at this width; 0 turns wrapping off.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return style_.maxLineWidth; }
    // A fixed box the text is aligned in; zero components follow the text.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return style_.dimensions; }
    void setWidth(float width) { setDimensions(width, style_.dimensions.height); }

    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, style_.vAlignment); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(style_.hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return style_.hAlignment; }
    TextVAlignment getVerticalAlignment() const { return style_.vAlignment; }

    int getStringNumLines() const { return int(lines_.size()); }
    const std::vector<std::string>& getLines() const { return lines_; }
    // How many times the text has been rendered (each change of text or style once).
    int getRenderCount() const { return renderCount_; }
    Texture* getTexture() const { return texture_.get(); }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    void updateContent();

    std::string text_;
    TextStyle style_;
    Color4B textColor_ = Color4B::WHITE;
    std::vector<std::string> lines_;
    RefPtr<Texture> texture_;
    bool hasImage_ = false;
    int renderCount_ = 0;
};

} // namespace engine
