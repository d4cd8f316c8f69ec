// A widget showing a line or a block of TrueType text.
#pragma once

#include "engine/label/Label.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// The font widgets use when none is named.
void setDefaultFontFile(const std::string& file);
const std::string& getDefaultFontFile();

// The widget's size is the text's, or the text area when one is set (lines then wrap at its
// width and align inside it).
class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontFile, float fontSize);
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const { return label_->getString(); }
    std::size_t getStringLength() const;
    void setFontSize(float size);
    float getFontSize() const { return label_->getFontSize(); }
    void setFontName(const std::string& file);
    const std::string& getFontName() const { return label_->getFontFile(); }
    void setTextColor(const Color4B& color) { label_->setTextColor(color); }
    const Color4B& getTextColor() const { return label_->getTextColor(); }
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const { return label_->getDimensions(); }
    void setTextHorizontalAlignment(TextHAlignment alignment);
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const { return label_->getHorizontalAlignment(); }

    Label* getVirtualRenderer() const { return label_; }
    Size getVirtualRendererSize() const { return label_->getContentSize(); }

protected:
    void onSizeChanged() override;

private:
    void adaptSize();
    Label* label_ = nullptr;
};

} // namespace engine::ui
