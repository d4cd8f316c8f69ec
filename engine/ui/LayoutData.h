// Plain description of a layout file: one record per widget, children in file order.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace engine::ui {

enum class WidgetKind { Layout, Button, ImageView, Text, TextField, ScrollView, PageView, LoadingBar };

// A picture named either by a file path or by a sprite-frame name of a loaded sheet.
struct ImageRef {
    std::string path;
    bool fromFrame = false;
    bool empty() const { return path.empty(); }
};

// Where a child of a relative layout sits inside its parent; 0 means "use the position".
// The codes read like a keypad: 1 2 3 along the top, 4 5 6 across the middle, 7 8 9 along
// the bottom.
enum class Align : int {
    None = 0,
    TopLeft = 1, TopCenter = 2, TopRight = 3,
    CenterLeft = 4, Center = 5, CenterRight = 6,
    BottomLeft = 7, BottomCenter = 8, BottomRight = 9,
};

struct Margin {
    float left = 0, top = 0, right = 0, bottom = 0;
    constexpr bool operator==(const Margin&) const = default;
};

struct TextProps {
    std::string text;
    std::string font;
    float fontSize = 20;
    Color4B color = Color4B::WHITE;
    int hAlign = 0; // 0 left, 1 centre, 2 right
    int vAlign = 0; // 0 top, 1 centre, 2 bottom
    Size area;      // 0 × 0: as large as the text; a width wraps lines
};

enum class ScrollDirection { Vertical, Horizontal, Both };

struct WidgetData {
    WidgetKind kind = WidgetKind::Layout;
    std::string name;
    int tag = -1;
    Vec2 position;
    Vec2 anchor;
    Size size;
    std::optional<Vec2> sizePercent; // size follows the parent's, as fractions of it
    bool visible = true;
    bool touchEnabled = false;
    int zOrder = 0;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    uint8_t opacity = 255;
    Color3B color = Color3B::WHITE;
    Align align = Align::None;
    Margin margin;

    // Images: layout background, image view, loading bar; button states.
    ImageRef image;
    ImageRef pressedImage;
    ImageRef disabledImage;
    std::optional<Rect> capInsets; // nine-slice centre rectangle, image pixels from the top-left

    // Layout and its containers.
    std::optional<Color4B> backgroundColor;
    bool clipping = false;
    bool relativeLayout = false;

    // Button.
    bool pressedZoom = true;
    float zoomScale = 0.1f;
    bool enabled = true;
    std::optional<TextProps> title; // absent: the button has no title until code sets one

    // Text, text field.
    TextProps text;
    std::string placeholder;
    Color4B placeholderColor = Color4B(166, 166, 166, 255);
    bool password = false;
    int maxLength = 0; // 0 = unlimited (in characters)

    // Scroll view and page view.
    ScrollDirection direction = ScrollDirection::Vertical;
    Size innerSize;
    bool bounce = true;

    // Loading bar.
    float percent = 100;
    bool reverse = false; // grows from the right

    std::vector<WidgetData> children;
};

struct LayoutDocument {
    Size designSize;
    WidgetData root;
};

// Decodes the text of a layout file; throws FormatError on anything malformed.
LayoutDocument parseLayout(const std::string& text);

const char* widgetKindName(WidgetKind kind);

} // namespace engine::ui
