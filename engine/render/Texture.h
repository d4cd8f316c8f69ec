// A picture the renderer can draw: its pixels, size and filtering, uploaded once per renderer.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"

#include <cstdint>

struct SDL_Texture;

namespace engine {

class Texture : public Ref {
public:
    enum class Filter { Linear, Nearest };

    // nullptr when the image is empty.
    static Texture* createWithImage(Image* image);
    // A texture the renderer draws into (SdlRenderer::beginTarget), transparent at first. Its
    // pixels live on the device only: read them back with SdlRenderer::readTarget.
    static Texture* createRenderTarget(int width, int height);
    Texture() = default;
    ~Texture() override;
    bool init() { return true; }
    bool initWithImage(Image* image);
    bool initAsRenderTarget(int width, int height);
    bool isRenderTarget() const { return renderTarget_; }

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // One design point per pixel: content is authored for the design resolution.
    Size getContentSize() const { return {float(width_), float(height_)}; }

    void setFilter(Filter filter);
    Filter getFilter() const { return filter_; }
    void setAntiAliasTexParameters() { setFilter(Filter::Linear); }
    void setAliasTexParameters() { setFilter(Filter::Nearest); }

    // Replaces the pixels (a label re-rendering its text); uploaded again on the next draw.
    bool updateWithImage(Image* image);
    // The pixels the texture was made from (kept so that a new renderer can upload them).
    Image* getImage() const { return image_.get(); }

    // Renderer side: the device texture of renderer `serial`, or nullptr when it must be
    // (re)uploaded. Only SdlRenderer calls these.
    SDL_Texture* deviceTextureFor(uint64_t serial) const;
    void setDeviceTexture(uint64_t serial, SDL_Texture* texture);
    bool isDeviceTextureStale() const { return stale_; }
    void markDeviceTextureCurrent() { stale_ = false; }
    uint64_t deviceSerial() const { return deviceSerial_; }

private:
    void dropDeviceTexture();

    RefPtr<Image> image_;
    int width_ = 0;
    int height_ = 0;
    Filter filter_ = Filter::Linear;
    SDL_Texture* device_ = nullptr;
    uint64_t deviceSerial_ = 0;
    bool stale_ = false;
    bool renderTarget_ = false;
};

} // namespace engine
