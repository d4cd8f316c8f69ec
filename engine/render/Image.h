// Pixels in memory: decoded from PNG/JPG files, built from raw RGBA, saved back to files.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

#include <cstdint>
#include <string>

struct SDL_Surface;

namespace engine {

// Always 8-bit RGBA, not premultiplied, rows top-down, tightly packed.
class Image : public Ref {
public:
    enum class Format { PNG, JPG };

    static Image* create();
    Image() = default;
    ~Image() override;

    bool init() { return true; }
    // False when the file is missing or does not decode.
    bool initWithImageFile(const std::string& path);
    bool initWithImageData(const uint8_t* bytes, std::size_t length);
    // width × height × 4 bytes of RGBA.
    bool initWithRawData(const uint8_t* rgba, int width, int height);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    bool isEmpty() const { return surface_ == nullptr; }
    const uint8_t* getData() const;
    uint8_t* getData();
    // RGBA of one pixel, (0, 0) being the top-left; zero outside the image.
    uint32_t pixelAt(int x, int y) const;

    // The format follows the extension (".jpg"/".jpeg" or anything else as PNG). JPG has no
    // alpha, so the image is flattened over black, which is also what a transparent render
    // target holds under its pixels.
    bool saveToFile(const std::string& path) const;
    bool saveToFile(const std::string& path, Format format) const;

    // The surface, for the renderer and the text rasteriser; owned by the image.
    SDL_Surface* getSurface() const { return surface_; }
    // Takes ownership of `surface`, converting it to RGBA when needed.
    bool initWithSurface(SDL_Surface* surface);

private:
    SDL_Surface* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

} // namespace engine
