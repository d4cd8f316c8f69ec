// Image decoding through SDL2_image and saving as PNG or flattened JPG.
#include "engine/render/Image.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Turns files, encoded bytes, raw RGBA or an SDL surface into one packed RGBA surface and writes
// it back as PNG or JPG. The loaders build a surface and hand it to initWithSurface, which
// converts and packs it and only then replaces the current pixels and size. Pixel access and JPG
// flattening step by width times four bytes, so they depend on that packing.
bool endsWithNoCase(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size()) return false;
    // Walking backwards compares just the last characters; the size check above keeps text from
    // running out before suffix does.
    return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

} // namespace

Image* Image::create()
{
    auto* image = new Image();
    image->autorelease();
    return image;
}

Image::~Image()
{
    if (surface_) SDL_FreeSurface(surface_);
}

// A non-null surface is used up whatever the result: adopted as it is, or freed after the
// conversion, even a failed one. Callers must not free it afterwards.
bool Image::initWithSurface(SDL_Surface* surface)
{
    if (!surface) return false;
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32 || surface->pitch != surface->w * 4) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        if (!rgba) return false;
        // A converted surface may still be padded; the rest of the engine relies on packed rows.
        if (rgba->pitch != rgba->w * 4) {
            SDL_Surface* packed = SDL_CreateRGBSurfaceWithFormat(0, rgba->w, rgba->h, 32,
                                                                 SDL_PIXELFORMAT_RGBA32);
            if (!packed) {
                SDL_FreeSurface(rgba);
                return false;
            }
            for (int y = 0; y < rgba->h; ++y) {
                std::memcpy(static_cast<uint8_t*>(packed->pixels) + y * packed->pitch,
                            static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch,
                            static_cast<size_t>(rgba->w) * 4);
            }
            SDL_FreeSurface(rgba);
            rgba = packed;
        }
    }
    SDL_SetSurfaceBlendMode(rgba, SDL_BLENDMODE_NONE);
    // The old pixels go only once the new ones are ready, so a failed load leaves the image as it
    // was.
    if (surface_) SDL_FreeSurface(surface_);
    surface_ = rgba;
    width_ = rgba->w;
    height_ = rgba->h;
    return true;
}

bool Image::initWithImageFile(const std::string& path)
{
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) return false;
    return initWithSurface(surface);
}

bool Image::initWithImageData(const uint8_t* bytes, std::size_t length)
{
    if (!bytes || length == 0) return false;
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(length));
    if (!stream) return false;
    // The stream reads the caller's bytes in place, so they must stay valid until this returns.
    // The 1 makes SDL_image close the stream, also on failure; a null result becomes false in
    // initWithSurface.
    return initWithSurface(IMG_Load_RW(stream, 1));
}

bool Image::initWithRawData(const uint8_t* rgba, int width, int height)
{
    if (!rgba || width <= 0 || height <= 0) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    for (int y = 0; y < height; ++y) {
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch,
                    rgba + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
    }
    return initWithSurface(surface);
}

const uint8_t* Image::getData() const
{
    return surface_ ? static_cast<const uint8_t*>(surface_->pixels) : nullptr;
}

uint8_t* Image::getData()
{
    return surface_ ? static_cast<uint8_t*>(surface_->pixels) : nullptr;
}

uint32_t Image::pixelAt(int x, int y) const
{
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const uint8_t* p = getData() + (static_cast<size_t>(y) * width_ + x) * 4;
    // Red lands in the top byte: opaque red gives 0xFF0000FF. A fully transparent black pixel
    // gives 0, just like a point outside.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool Image::saveToFile(const std::string& path) const
{
    bool jpg = endsWithNoCase(path, ".jpg") || endsWithNoCase(path, ".jpeg");
    return saveToFile(path, jpg ? Format::JPG : Format::PNG);
}

bool Image::saveToFile(const std::string& path, Format format) const
{
    if (!surface_) return false;
    if (format == Format::PNG) {
        if (IMG_SavePNG(surface_, path.c_str()) != 0) {
            log("Image: cannot save %s: %s", path.c_str(), SDL_GetError());
            return false;
        }
        return true;
    }
    SDL_Surface* flat = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 24, SDL_PIXELFORMAT_RGB24);
    if (!flat) return false;
    const uint8_t* src = getData();
    for (int y = 0; y < height_; ++y) {
        // RGB24 rows may be padded: three pixels fill 9 bytes but can have a pitch of 12, so each
        // row is found by pitch.
        uint8_t* row = static_cast<uint8_t*>(flat->pixels) + y * flat->pitch;
        for (int x = 0; x < width_; ++x) {
            const uint8_t* p = src + (static_cast<size_t>(y) * width_ + x) * 4;
            // Colour times alpha, with 127 added to round to nearest: 200 at alpha 128 gives 25727
            // / 255 = 100.
            for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<uint8_t>((p[c] * p[3] + 127) / 255);
        }
    }
    bool ok = IMG_SaveJPG(flat, path.c_str(), 90) == 0;
    if (!ok) log("Image: cannot save %s: %s", path.c_str(), SDL_GetError());
    SDL_FreeSurface(flat);
    return ok;
}

} // namespace engine
