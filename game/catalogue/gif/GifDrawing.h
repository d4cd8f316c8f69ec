// Drawing one frame's colour indices onto the canvas, and filling a frame's rectangle.
#pragma once

#include "game/catalogue/gif/Bitmap.h"

#include <cstdint>

struct GifPalette {
    int count = 0;
    int bitsPerPixel = 0;
    const uint8_t* colours = nullptr; // count × (R, G, B)
};

// Draws `width` × `height` indices (rows `width` apart) at (left, top), clipped to the canvas
// on every side. The transparent index and indices outside the palette leave the canvas as it
// is; a palette whose size is not 2 to the power of its depth draws nothing.
void drawIndexedFrame(Bitmap& canvas, const uint8_t* indices, int left, int top, int width, int height,
                      const GifPalette& palette, int transparentIndex);

// Sets the rectangle, clipped to the canvas, to `rgba` (0xRRGGBBAA).
void fillCanvasRect(Bitmap& canvas, int left, int top, int width, int height, uint32_t rgba);
