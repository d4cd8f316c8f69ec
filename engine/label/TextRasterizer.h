// Text drawn into an image: lines laid out, aligned and rendered in white for tinting.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/render/Image.h"

#include <string>
#include <vector>

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TextStyle {
    std::string fontFile;
    int fontSize = 12;
    // Lines wrap at this width (0 = only at newlines).
    float maxLineWidth = 0;
    // A fixed box: zero components follow the text.
    Size dimensions;
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    TextVAlignment vAlignment = TextVAlignment::TOP;
};

struct RasterizedText {
    std::vector<std::string> lines;
    // The size the text takes (the dimensions where they are fixed).
    Size size;
    // White glyphs with coverage in alpha; nullptr for empty text or a missing font.
    RefPtr<Image> image;
};

// Lays out and renders `text`. Alignment places each line inside the widest line (or the fixed
// width), and the block of lines inside the fixed height.
RasterizedText rasterizeText(const std::string& text, const TextStyle& style);

// The lines `text` breaks into and the size they take, without rendering.
RasterizedText measureText(const std::string& text, const TextStyle& style);

} // namespace engine
