// Pixel counts in a region of a shot the built game saved: how the end-to-end runs look at
// what a player would see.
#pragma once

#include "engine/base/Color.h"
#include "engine/render/Image.h"

#include <cstdint>
#include <cstdlib>

namespace e2e {

struct Region {
    int left, top, right, bottom; // pixels, top row 0
};

// Pixels of `image` inside `region` within `tolerance` of `colour` on every channel.
inline int countPixels(const engine::Image& image, const Region& region, engine::Color4B colour, int tolerance)
{
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y) {
        for (int x = region.left; x < region.right; ++x) {
            const uint8_t* p = image.getData() + (size_t(y) * image.getWidth() + x) * 4;
            if (std::abs(p[0] - colour.r) <= tolerance && std::abs(p[1] - colour.g) <= tolerance &&
                std::abs(p[2] - colour.b) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

// Pixels of `image` inside `region` farther than `tolerance` from `colour` on some channel.
inline int countOther(const engine::Image& image, const Region& region, engine::Color4B colour, int tolerance)
{
    return (region.right - region.left) * (region.bottom - region.top) - countPixels(image, region, colour, tolerance);
}

// Pixels inside `region` where `a` and `b` differ by more than `tolerance` on some channel.
inline int changedPixels(const engine::Image& a, const engine::Image& b, const Region& region, int tolerance)
{
    int changed = 0;
    for (int y = region.top; y < region.bottom; ++y) {
        for (int x = region.left; x < region.right; ++x) {
            const uint8_t* p = a.getData() + (size_t(y) * a.getWidth() + x) * 4;
            const uint8_t* q = b.getData() + (size_t(y) * b.getWidth() + x) * 4;
            for (int c = 0; c < 3; ++c) {
                if (std::abs(p[c] - q[c]) > tolerance) {
                    ++changed;
                    break;
                }
            }
        }
    }
    return changed;
}

} // namespace e2e
