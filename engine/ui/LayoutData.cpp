// Decoder of layout files into WidgetData records.
#include "engine/ui/LayoutData.h"

#include "engine/formats/FormatError.h"
#include "engine/formats/JsonRead.h"

#include <array>
#include <utility>

namespace engine::ui {

namespace {

using json::getBool;
using json::getColor;
using json::getFloat;
using json::getInt;
using json::getString;
using json::getVec2;
using json::member;

// Decodes layout text into a tree of WidgetData records. parseLayout checks the format and
// version, then readWidget fills one record and calls itself for the children. Fields are read
// whatever the widget's kind, so a bad "percent" fails the file even on a button; absent fields
// take defaults, some of which depend on the kind. Errors are thrown as FormatError, so a caller
// gets a whole document or none. This table serves both directions, name to kind and kind to name,
// so a new kind needs an entry here.
constexpr std::array<std::pair<WidgetKind, const char*>, 8> kKinds{{
    {WidgetKind::Layout, "Layout"},
    {WidgetKind::Button, "Button"},
    {WidgetKind::ImageView, "ImageView"},
    {WidgetKind::Text, "Text"},
    {WidgetKind::TextField, "TextField"},
    {WidgetKind::ScrollView, "ScrollView"},
    {WidgetKind::PageView, "PageView"},
    {WidgetKind::LoadingBar, "LoadingBar"},
}};

// Compares whole names with letter case, so "button" does not match "Button" and throws.
WidgetKind kindFromName(const std::string& name)
{
    for (const auto& [kind, text] : kKinds)
        if (name == text) return kind;
    throw FormatError("unknown widget kind \"" + name + "\"");
}

bool isContainer(WidgetKind kind)
{
    return kind == WidgetKind::Layout || kind == WidgetKind::ScrollView || kind == WidgetKind::PageView;
}

// Accepts a plain string as a file path, or an object naming a file or a sprite frame. An absent
// member gives an empty ImageRef, which means no picture.
ImageRef readImage(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* v = member(object, name);
    if (!v) return {};
    if (v->IsString()) return {v->GetString(), false};
    if (!v->IsObject()) throw FormatError(std::string("image \"") + name + "\" must be a string or an object");
    std::string file = getString(*v, "file"), frame = getString(*v, "frame");
    // The two are equal when both are given or both are missing, and either case is an error.
    if (file.empty() == frame.empty())
        throw FormatError(std::string("image \"") + name + "\" needs exactly one of \"file\" and \"frame\"");
    return file.empty() ? ImageRef{frame, true} : ImageRef{file, false};
}

// The style comes in by value holding the defaults, and only the members present in the object
// replace them.
TextProps readTextStyle(const rapidjson::Value& object, TextProps style)
{
    style.text = getString(object, "text", style.text);
    style.font = getString(object, "font", style.font);
    style.fontSize = getFloat(object, "fontSize", style.fontSize);
    if (style.fontSize <= 0) throw FormatError("\"fontSize\" must be positive");
    style.color = getColor(object, "textColor", style.color);
    style.hAlign = getInt(object, "hAlign", style.hAlign);
    style.vAlign = getInt(object, "vAlign", style.vAlign);
    if (style.hAlign < 0 || style.hAlign > 2 || style.vAlign < 0 || style.vAlign > 2)
        throw FormatError("\"hAlign\" and \"vAlign\" must be 0, 1 or 2");
    style.area = json::getSize(object, "area", style.area);
    return style;
}

WidgetData readWidget(const rapidjson::Value& v, int depth)
{
    if (!v.IsObject()) throw FormatError("a widget must be an object");
    // The root has depth 0, so depth 64 still passes and 65 throws. This bounds the recursion on
    // the call stack.
    if (depth > 64) throw FormatError("widgets nested deeper than 64 levels");
    WidgetData w;
    w.kind = kindFromName(getString(v, "kind"));
    w.name = getString(v, "name");
    w.tag = getInt(v, "tag", -1);
    w.position = getVec2(v, "position", {});
    // Containers default to the bottom-left corner, the same anchor Layout::init sets; other kinds
    // default to their centre.
    w.anchor = getVec2(v, "anchor", isContainer(w.kind) ? Vec2(0, 0) : Vec2(0.5f, 0.5f));
    w.size = json::getSize(v, "size", {});
    // Set only when present: an empty optional leaves the size alone, while a zero value would
    // shrink the widget to nothing at layout.
    if (json::has(v, "sizePercent")) w.sizePercent = getVec2(v, "sizePercent", {});
    w.visible = getBool(v, "visible", true);
    w.touchEnabled = getBool(v, "touchEnabled", w.kind == WidgetKind::Button ||
                                                    w.kind == WidgetKind::TextField ||
                                                    w.kind == WidgetKind::ScrollView ||
                                                    w.kind == WidgetKind::PageView);
    w.zOrder = getInt(v, "zOrder", 0);
    Vec2 scale = getVec2(v, "scale", {1, 1});
    w.scaleX = scale.x;
    w.scaleY = scale.y;
    w.rotation = getFloat(v, "rotation", 0);
    int opacity = getInt(v, "opacity", 255);
    // Checked before the cast to uint8_t, which would turn 256 into 0 and hide the widget.
    if (opacity < 0 || opacity > 255) throw FormatError("\"opacity\" must be 0..255");
    w.opacity = static_cast<uint8_t>(opacity);
    Color4B color = getColor(v, "color", Color4B::WHITE);
    // The alpha of "color" is dropped; transparency comes from "opacity" alone.
    w.color = {color.r, color.g, color.b};

    if (const rapidjson::Value* align = member(v, "align")) {
        if (!align->IsObject()) throw FormatError("\"align\" must be an object");
        int code = getInt(*align, "code", 0);
        // Keeps the cast below within the values of Align, 0 (None) to 9 (BottomRight).
        if (code < 0 || code > 9) throw FormatError("alignment code " + std::to_string(code) + " is not 0..9");
        w.align = static_cast<Align>(code);
        // The rectangle only carries four numbers: x 10, y 5, width 20, height 8 means left 10,
        // top 5, right 20, bottom 8.
        Rect m = json::getRect(*align, "margin", {});
        w.margin = {m.origin.x, m.origin.y, m.size.width, m.size.height};
    }

    w.image = readImage(v, "image");
    w.pressedImage = readImage(v, "pressedImage");
    w.disabledImage = readImage(v, "disabledImage");
    // Presence matters as well as the value, since the reader turns nine-slicing on whenever
    // capInsets is set.
    if (json::has(v, "capInsets")) {
        Rect insets = json::getRect(v, "capInsets", {});
        if (insets.size.width < 0 || insets.size.height < 0 || insets.origin.x < 0 || insets.origin.y < 0)
            throw FormatError("\"capInsets\" must not be negative");
        w.capInsets = insets;
    }

    if (json::has(v, "backgroundColor")) w.backgroundColor = getColor(v, "backgroundColor", {});
    w.clipping = getBool(v, "clipping", false);
    std::string layoutType = getString(v, "layoutType", "absolute");
    if (layoutType != "absolute" && layoutType != "relative")
        throw FormatError("\"layoutType\" must be \"absolute\" or \"relative\"");
    w.relativeLayout = layoutType == "relative";

    w.pressedZoom = getBool(v, "pressedZoom", true);
    w.zoomScale = getFloat(v, "zoomScale", 0.1f);
    w.enabled = getBool(v, "enabled", true);
    if (const rapidjson::Value* title = member(v, "title")) {
        if (!title->IsObject()) throw FormatError("\"title\" must be an object");
        w.title = readTextStyle(*title, {});
    }

    // The widget's own text style sits directly in its object, unlike a button's, which has a
    // "title" object of its own.
    w.text = readTextStyle(v, {});
    w.placeholder = getString(v, "placeholder");
    w.placeholderColor = getColor(v, "placeholderColor", w.placeholderColor);
    w.password = getBool(v, "password", false);
    w.maxLength = getInt(v, "maxLength", 0);
    if (w.maxLength < 0) throw FormatError("\"maxLength\" must not be negative");

    std::string direction = getString(v, "direction", w.kind == WidgetKind::PageView ? "horizontal" : "vertical");
    if (direction == "vertical") w.direction = ScrollDirection::Vertical;
    else if (direction == "horizontal") w.direction = ScrollDirection::Horizontal;
    else if (direction == "both") w.direction = ScrollDirection::Both;
    else throw FormatError("\"direction\" must be \"vertical\", \"horizontal\" or \"both\"");
    // Falls back to the view's own size, so w.size must have been read by now.
    w.innerSize = json::getSize(v, "innerSize", w.size);
    w.bounce = getBool(v, "bounce", true);

    w.percent = getFloat(v, "percent", 100);
    if (w.percent < 0 || w.percent > 100) throw FormatError("\"percent\" must be 0..100");
    w.reverse = getBool(v, "reverse", false);

    if (const rapidjson::Value* children = member(v, "children")) {
        if (!children->IsArray()) throw FormatError("\"children\" must be an array");
        // An empty array is accepted for every kind. Buttons and image views may hold children
        // although they are not containers.
        if (!children->Empty() && !isContainer(w.kind) && w.kind != WidgetKind::Button &&
            w.kind != WidgetKind::ImageView)
            throw FormatError(std::string("a ") + widgetKindName(w.kind) + " cannot hold children");
        for (const auto& child : children->GetArray()) w.children.push_back(readWidget(child, depth + 1));
    }
    return w;
}

} // namespace

// The reverse lookup; a value outside the table gives "?" instead of throwing, as the name is used
// in error messages.
const char* widgetKindName(WidgetKind kind)
{
    for (const auto& [k, text] : kKinds)
        if (k == kind) return text;
    return "?";
}

LayoutDocument parseLayout(const std::string& text)
{
    rapidjson::Document document = json::parse(text, "layout");
    if (getString(document, "format") != "lumicot-layout")
        throw FormatError("layout: \"format\" must be \"lumicot-layout\"");
    // A missing version reads as 0 and is refused like any other unsupported one.
    int version = getInt(document, "version", 0);
    if (version != 1) throw FormatError("layout: unsupported version " + std::to_string(version));
    const rapidjson::Value* root = member(document, "root");
    if (!root) throw FormatError("layout: no \"root\" widget");
    LayoutDocument layout;
    layout.root = readWidget(*root, 0);
    // Read after the root because the root's size is the fallback.
    layout.designSize = json::getSize(document, "designSize", layout.root.size);
    return layout;
}

} // namespace engine::ui
