// Frame textures from canvases, and the per-frame step of every GIF sprite.
#include "game/catalogue/gif/GifBase.h"

#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "game/catalogue/gif/Bitmap.h"

// Turns a canvas into a cached texture and converts engine ticks into milliseconds for updateGif.
// With useCache, a hit is returned before the bitmap is examined, so a null bitmap can still yield
// a texture.
engine::Texture* GifBase::createTexture(Bitmap* bitmap, int index, bool useCache)
{
    const std::string name = getGifFrameName(index);
    auto& cache = engine::TextureCache::getInstance();
    if (useCache) {
        if (engine::Texture* cached = cache.getTextureForKey(name)) return cached;
    }
    if (!bitmap || !bitmap->isValid() || index == -1) return nullptr;
    engine::RefPtr<engine::Image> image = engine::Image::create();
    if (!image || !image->initWithRawData(bitmap->getRGBA(), bitmap->width, bitmap->height)) return nullptr;
    // The old entry goes first, so the name leads to the image just built.
    cache.removeTextureForKey(name);
    return cache.addImage(image.get(), name);
}

std::string GifBase::getGifFrameName(int index) const
{
    return gifPath_;
}

void GifBase::update(float dt)
{
    // A dt of exactly 1.0 still counts, as 1000 ms; 0.25 gives 250.
    if (dt > 1.0f) return;
    updateGif(int(dt * 1000));
}
