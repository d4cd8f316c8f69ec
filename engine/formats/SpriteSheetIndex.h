// Plain description of a sprite-sheet index (.plist): the atlas image and its named frames.
#pragma once

#include "engine/base/Geometry.h"

#include <string>
#include <vector>

namespace engine {

struct SpriteSheetFrame {
    std::string name;
    Rect rect;        // in atlas pixels, origin at the top-left of the image
    Vec2 offset;      // trimmed centre relative to the untrimmed centre, x right, y up
    Size sourceSize;  // the picture before trimming
};

struct SpriteSheetIndex {
    std::string texture; // image file, relative to the index's folder
    Size textureSize;
    std::vector<SpriteSheetFrame> frames;
};

// Decodes the text of a .plist index; throws FormatError on anything malformed.
SpriteSheetIndex parseSpriteSheetIndex(const std::string& text);

} // namespace engine
