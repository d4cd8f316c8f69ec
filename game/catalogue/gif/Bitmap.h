// A canvas of RGBA pixels that owns its memory: what a decoded GIF frame is composited onto.
#pragma once

#include <cstdint>
#include <vector>

class Bitmap {
public:
    int width = 0;
    int height = 0;

    // width × height pixels; the contents are left as they are (the caller erases them).
    void allocateBitmap();
    bool isValid() const { return width > 0 && height > 0 && !pixels_.empty(); }
    int getPixelLenth() const { return width * height; }
    // Four bytes per pixel, R, G, B, A; rows of `width` pixels, top row first.
    uint8_t* getRGBA() { return pixels_.data(); }
    const uint8_t* getRGBA() const { return pixels_.data(); }
    uint8_t* getAddr(int x, int y) { return pixels_.data() + (std::size_t(y) * width + x) * 4; }
    // Every pixel set to `rgba` (0xRRGGBBAA); a colour that is not opaque is premultiplied first.
    void eraseColor(uint32_t rgba);
    void swap(Bitmap& other);

private:
    std::vector<uint8_t> pixels_;
};
