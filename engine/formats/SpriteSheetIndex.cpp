// Decoder of .plist sprite-sheet indexes with pugixml.
#include "engine/formats/SpriteSheetIndex.h"

#include "engine/formats/FormatError.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// The value element that follows <key>name</key> inside a <dict>, or an empty node.
pugi::xml_node dictValue(pugi::xml_node dict, const char* name)
{
    // Keys and values alternate as siblings, so the value is the node right after the matching
    // key. With duplicate keys the first wins; a key with no value may yield the next key, which
    // the callers' element name checks reject.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key"))
        if (std::strcmp(key.child_value(), name) == 0) return key.next_sibling();
    return {};
}

float number(pugi::xml_node dict, const char* name, bool required, float fallback = 0)
{
    pugi::xml_node value = dictValue(dict, name);
    if (!value) {
        if (required) throw FormatError(std::string("sprite sheet: frame lacks \"") + name + "\"");
        return fallback;
    }
    if (std::strcmp(value.name(), "integer") != 0 && std::strcmp(value.name(), "real") != 0)
        throw FormatError(std::string("sprite sheet: \"") + name + "\" must be <integer> or <real>");
    const char* text = value.child_value();
    char* end = nullptr;
    float result = std::strtof(text, &end);
    // Empty text, trailing characters as in "12px", and "inf", "nan" or an overflow are all
    // refused, so the range checks on frames never meet a NaN.
    if (end == text || *end != '\0' || !std::isfinite(result))
        throw FormatError(std::string("sprite sheet: \"") + name + "\" is not a finite number");
    return result;
}

} // namespace

// Reads the texture name and size first, then the frames in document order. The index is local and
// the first problem throws, so the caller never gets a partial result.
SpriteSheetIndex parseSpriteSheetIndex(const std::string& text)
{
    pugi::xml_document document;
    // The default parse options drop comments and whitespace-only text, which lets next_sibling()
    // step from a key straight to its value element.
    pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed) throw FormatError(std::string("sprite sheet: ") + parsed.description());
    pugi::xml_node top = document.child("plist").child("dict");
    if (!top) throw FormatError("sprite sheet: no <plist><dict>");

    SpriteSheetIndex index;
    pugi::xml_node texture = dictValue(top, "texture");
    if (!texture || std::strcmp(texture.name(), "string") != 0 || !*texture.child_value())
        throw FormatError("sprite sheet: no \"texture\" string");
    index.texture = texture.child_value();
    // A missing width becomes 0, which turns off the atlas bounds check on the frames below.
    index.textureSize = {number(top, "width", false), number(top, "height", false)};

    pugi::xml_node frames = dictValue(top, "frames");
    if (!frames || std::strcmp(frames.name(), "dict") != 0) throw FormatError("sprite sheet: no \"frames\" dict");
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node frame = key.next_sibling();
        if (std::strcmp(frame.name(), "dict") != 0)
            throw FormatError(std::string("sprite sheet: frame \"") + key.child_value() + "\" is not a dict");
        SpriteSheetFrame f;
        f.name = key.child_value();
        if (f.name.empty()) throw FormatError("sprite sheet: a frame has an empty name");
        f.rect = {number(frame, "x", true), number(frame, "y", true), number(frame, "w", true),
                  number(frame, "h", true)};
        if (f.rect.size.width <= 0 || f.rect.size.height <= 0 || f.rect.origin.x < 0 || f.rect.origin.y < 0)
            throw FormatError("sprite sheet: frame \"" + f.name + "\" has an empty or negative rectangle");
        // With an atlas width of 256, a frame at x 200 that is 64 wide ends at 264 and is refused;
        // one ending exactly at 256 passes.
        if (index.textureSize.width > 0 && (f.rect.getMaxX() > index.textureSize.width ||
                                            f.rect.getMaxY() > index.textureSize.height))
            throw FormatError("sprite sheet: frame \"" + f.name + "\" lies outside the atlas");
        f.offset = {number(frame, "offsetX", false), number(frame, "offsetY", false)};
        // A frame that gives no source size takes the size of its own rectangle.
        f.sourceSize = {number(frame, "sourceW", false, f.rect.size.width),
                        number(frame, "sourceH", false, f.rect.size.height)};
        // Duplicate names are not checked here; both entries are kept, in file order.
        index.frames.push_back(std::move(f));
    }
    return index;
}

} // namespace engine
