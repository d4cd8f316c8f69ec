// The desktop's multi-line text input; until the on-screen overlay exists it only keeps its values.
#pragma once

#include "host/HostServices.h"

#include <array>

namespace host {

class DesktopTextViewHelper : public TextViewHelper {
public:
    using Rgba = std::array<int, 4>;

    void createTextView(float scale) override { created_ = true; scale_ = scale; }
    void setRect(int x, int y, int width, int height) override { rect_ = {x, y, width, height}; }
    void setText(const std::string& text) override { text_ = text; }
    std::string getText() override { return text_; }
    void setPlacehold(const std::string& text) override { placeholder_ = text; }
    std::string getPlacehold() override { return placeholder_; }
    void setTextColor(int r, int g, int b, int a) override { textColor_ = {r, g, b, a}; }
    void setBackgroundColor(int r, int g, int b, int a) override { backgroundColor_ = {r, g, b, a}; }
    void setPlaceholdColor(int r, int g, int b, int a) override { placeholderColor_ = {r, g, b, a}; }
    void setFontSize(float size) override { fontSize_ = size; }
    void setVisible(bool visible) override { visible_ = visible; }
    void setEnable(bool enabled) override { enabled_ = enabled; }

    bool isCreated() const { return created_; }
    float getScale() const { return scale_; }
    const std::array<int, 4>& getRect() const { return rect_; }
    const Rgba& getTextColor() const { return textColor_; }
    const Rgba& getBackgroundColor() const { return backgroundColor_; }
    const Rgba& getPlaceholdColor() const { return placeholderColor_; }
    float getFontSize() const { return fontSize_; }
    bool isVisible() const { return visible_; }
    bool isEnabled() const { return enabled_; }

private:
    bool created_ = false;
    float scale_ = 1.0f;
    std::array<int, 4> rect_{};
    std::string text_;
    std::string placeholder_;
    Rgba textColor_{0, 0, 0, 255};
    Rgba backgroundColor_{0, 0, 0, 0};
    Rgba placeholderColor_{0, 0, 0, 255};
    float fontSize_ = 16.0f;
    bool visible_ = false;
    bool enabled_ = true;
};

} // namespace host
