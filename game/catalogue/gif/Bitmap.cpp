// The canvas: allocation, erasing to one colour, and exchanging buffers for restore-to-previous.
#include "game/catalogue/gif/Bitmap.h"

#include <utility>

// Sizes, fills and exchanges the pixel buffer; width and height have to be set before
// allocateBitmap, where a negative side counts as zero.
void Bitmap::allocateBitmap()
{
    pixels_.resize(std::size_t(width > 0 ? width : 0) * std::size_t(height > 0 ? height : 0) * 4);
}

void Bitmap::eraseColor(uint32_t rgba)
{
    uint32_t r = rgba >> 24, g = (rgba >> 16) & 0xFF, b = (rgba >> 8) & 0xFF, a = rgba & 0xFF;
    // Opaque colours skip the scaling, since (255 * 255) >> 8 would darken 255 to 254. With alpha
    // 128, red 255 becomes 127.
    if (a != 255) {
        r = (r * a) >> 8;
        g = (g * a) >> 8;
        b = (b * a) >> 8;
    }
    const uint8_t pixel[4] = {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
    for (std::size_t i = 0; i + 4 <= pixels_.size(); i += 4) {
        pixels_[i] = pixel[0];
        pixels_[i + 1] = pixel[1];
        pixels_[i + 2] = pixel[2];
        pixels_[i + 3] = pixel[3];
    }
}

void Bitmap::swap(Bitmap& other)
{
    std::swap(width, other.width);
    std::swap(height, other.height);
    // Exchanges the buffers without copying pixels.
    pixels_.swap(other.pixels_);
}
