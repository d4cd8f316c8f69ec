// Texture pixels and the bookkeeping of their device copy.
#include "engine/render/Texture.h"

#include "engine/render/SdlRenderer.h"

#include <SDL.h>

namespace engine {

// Keeps a picture's pixels together with at most one device texture, tagged with the serial of the
// renderer that made it. Image textures start stale and are uploaded by the renderer on first
// draw; render targets have no image and are never stale. Before touching the device copy, the
// code asks SdlRenderer::isAlive(), since a destroyed renderer takes its textures along.
Texture* Texture::createWithImage(Image* image)
{
    auto* texture = new Texture();
    if (!texture->initWithImage(image)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture* Texture::createRenderTarget(int width, int height)
{
    auto* texture = new Texture();
    if (!texture->initAsRenderTarget(width, height)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool Texture::initAsRenderTarget(int width, int height)
{
    if (width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    renderTarget_ = true;
    stale_ = false;
    return true;
}

Texture::~Texture()
{
    dropDeviceTexture();
}

bool Texture::initWithImage(Image* image)
{
    if (!image || image->isEmpty()) return false;
    image_ = image;
    width_ = image->getWidth();
    height_ = image->getHeight();
    stale_ = true;
    return true;
}

bool Texture::updateWithImage(Image* image)
{
    if (!image || image->isEmpty() || renderTarget_) return false;
    // A device texture has a fixed size, so a new size needs a new one; at equal size the old one
    // stays and is refilled.
    if (image->getWidth() != width_ || image->getHeight() != height_) dropDeviceTexture();
    image_ = image;
    width_ = image->getWidth();
    height_ = image->getHeight();
    stale_ = true;
    return true;
}

void Texture::setFilter(Filter filter)
{
    filter_ = filter;
    if (device_ && SdlRenderer::isAlive(deviceSerial_)) {
        SDL_SetTextureScaleMode(device_, filter == Filter::Linear ? SDL_ScaleModeLinear
                                                                  : SDL_ScaleModeNearest);
    }
}

SDL_Texture* Texture::deviceTextureFor(uint64_t serial) const
{
    // A copy made by another renderer counts as absent, which makes the asking renderer create its
    // own.
    return serial == deviceSerial_ ? device_ : nullptr;
}

void Texture::setDeviceTexture(uint64_t serial, SDL_Texture* texture)
{
    // Only one copy is kept, so the former renderer's is freed here if that renderer still lives.
    dropDeviceTexture();
    device_ = texture;
    deviceSerial_ = serial;
}

void Texture::dropDeviceTexture()
{
    // A destroyed renderer has already freed its textures.
    if (device_ && SdlRenderer::isAlive(deviceSerial_)) SDL_DestroyTexture(device_);
    device_ = nullptr;
    deviceSerial_ = 0;
}

} // namespace engine
