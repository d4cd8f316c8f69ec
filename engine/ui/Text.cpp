// Text widget: a label kept as a protected child, centred in the widget.
#include "engine/ui/Text.h"

#include "engine/ui/Utf8.h"

namespace engine::ui {

namespace {
// Setters that can change the text's extent pass their value to the label, then adaptSize() takes
// the label's size as the widget's and centres the label again. The default font path is one value
// for the whole process; changing it leaves existing widgets as they are until they are given an
// empty font name.
std::string& defaultFont()
{
    static std::string file = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    return file;
}
} // namespace

void setDefaultFontFile(const std::string& file) { defaultFont() = file; }
const std::string& getDefaultFontFile() { return defaultFont(); }

Text* Text::create() { return createAutoreleased<Text>(); }

Text* Text::create(const std::string& text, const std::string& fontFile, float fontSize)
{
    Text* widget = create();
    if (!widget) return nullptr;
    widget->setFontName(fontFile);
    widget->setFontSize(fontSize);
    widget->setString(text);
    return widget;
}

bool Text::init()
{
    if (!Widget::init()) return false;
    label_ = Label::createWithTTF("", getDefaultFontFile(), 20);
    // A label without a font stands in when the first call gives none, because the setters use
    // label_ unchecked.
    if (!label_) label_ = Label::create();
    label_->setAnchorPoint({0.5f, 0.5f});
    addProtectedChild(label_);
    adaptSize();
    return true;
}

void Text::setString(const std::string& text)
{
    label_->setString(text);
    adaptSize();
}

// Counts characters, not bytes: "né" is 3 bytes in UTF-8 and gives 2.
std::size_t Text::getStringLength() const { return utf8Length(label_->getString()); }

void Text::setFontSize(float size)
{
    label_->setFontSize(size);
    adaptSize();
}

void Text::setFontName(const std::string& file)
{
    // A font that cannot be opened keeps the current one.
    label_->setTTFConfig(file.empty() ? getDefaultFontFile() : file, label_->getFontSize());
    adaptSize();
}

void Text::setTextAreaSize(const Size& size)
{
    label_->setDimensions(size.width, size.height);
    adaptSize();
}

void Text::setTextHorizontalAlignment(TextHAlignment alignment)
{
    label_->setHorizontalAlignment(alignment);
    adaptSize();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment)
{
    label_->setVerticalAlignment(alignment);
    adaptSize();
}

void Text::adaptSize()
{
    setContentSize(label_->getContentSize());
    onSizeChanged();
}

void Text::onSizeChanged()
{
    const Size& size = getContentSize();
    // The label's anchor is its middle, so a widget of 80 by 20 puts it at (40, 10).
    label_->setPosition(size.width / 2, size.height / 2);
}

} // namespace engine::ui
