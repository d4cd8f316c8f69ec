// Clipped pixel loops over the canvas: nothing is ever written outside it.
#include "game/catalogue/gif/GifDrawing.h"

#include <algorithm>

namespace {

// Writes palette frames and solid rectangles into the RGBA canvas. Both drawing functions first
// cut their rectangle to the canvas with clipToCanvas, then walk the remaining rows four bytes per
// pixel, so the loops need no bounds test for each pixel.
struct Clip {
    int x0, y0, x1, y1; // half-open; empty when x0 >= x1 or y0 >= y1
};

Clip clipToCanvas(const Bitmap& canvas, int left, int top, int width, int height)
{
    // On a canvas 5 wide, left -3 with width 10 gives columns 0 to 5: the right edge 7 is cut to
    // 5.
    return {std::max(left, 0), std::max(top, 0), std::min(left + width, canvas.width),
            std::min(top + height, canvas.height)};
}

} // namespace

void drawIndexedFrame(Bitmap& canvas, const uint8_t* indices, int left, int top, int width, int height,
                      const GifPalette& palette, int transparentIndex)
{
    if (!canvas.isValid() || !indices || !palette.colours || width <= 0 || height <= 0) return;
    // The depth is checked first because it is the shift count: depth 3 requires exactly 8
    // colours.
    if (palette.bitsPerPixel < 1 || palette.bitsPerPixel > 8 || palette.count != (1 << palette.bitsPerPixel)) return;
    const Clip clip = clipToCanvas(canvas, left, top, width, height);
    if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) return;
    for (int y = clip.y0; y < clip.y1; ++y) {
        // Source rows keep the frame's full width even when clipped, so the offset uses `width`
        // and the unclipped `top`.
        const uint8_t* row = indices + std::size_t(y - top) * std::size_t(width);
        uint8_t* out = canvas.getAddr(clip.x0, y);
        for (int x = clip.x0; x < clip.x1; ++x, out += 4) {
            const int index = row[x - left];
            // A transparentIndex of -1 matches no pixel, as indices run from 0 to 255.
            if (index == transparentIndex || index >= palette.count) continue;
            const uint8_t* colour = palette.colours + index * 3;
            out[0] = colour[0];
            out[1] = colour[1];
            out[2] = colour[2];
            out[3] = 0xFF;
        }
    }
}

void fillCanvasRect(Bitmap& canvas, int left, int top, int width, int height, uint32_t rgba)
{
    if (!canvas.isValid()) return;
    const Clip clip = clipToCanvas(canvas, left, top, width, height);
    // Split by shifts, so the byte order in memory is R, G, B, A on any platform: 0x336699FF
    // becomes 33, 66, 99, FF.
    const uint8_t pixel[4] = {uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)};
    for (int y = clip.y0; y < clip.y1; ++y) {
        uint8_t* out = canvas.getAddr(clip.x0, y);
        for (int x = clip.x0; x < clip.x1; ++x, out += 4) std::copy(pixel, pixel + 4, out);
    }
}
