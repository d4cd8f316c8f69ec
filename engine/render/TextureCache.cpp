// Texture sharing and release by key, object or use.
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/render/ResourcePath.h"

namespace engine {

TextureCache& TextureCache::getInstance()
{
    static TextureCache cache;
    return cache;
}

std::string TextureCache::keyForPath(const std::string& path)
{
    return resolveResourcePath(path);
}

Texture* TextureCache::addImage(const std::string& path)
{
    if (path.empty()) return nullptr;
    std::string key = keyForPath(path);
    if (Texture* cached = getTextureForKey(key)) return cached;
    RefPtr<Image> image = Image::create();
    if (!image->initWithImageFile(key)) {
        log("TextureCache: cannot load %s", path.c_str());
        return nullptr;
    }
    RefPtr<Texture> texture = Texture::createWithImage(image);
    if (!texture) return nullptr;
    textures_[key] = texture;
    return texture.get();
}

Texture* TextureCache::addImage(Image* image, const std::string& key)
{
    if (Texture* cached = getTextureForKey(key)) return cached;
    RefPtr<Texture> texture = Texture::createWithImage(image);
    if (!texture) return nullptr;
    textures_[key] = texture;
    return texture.get();
}

Texture* TextureCache::getTextureForKey(const std::string& key) const
{
    auto it = textures_.find(key);
    if (it == textures_.end()) it = textures_.find(keyForPath(key));
    return it == textures_.end() ? nullptr : it->second.get();
}

std::string TextureCache::getKeyForTexture(const Texture* texture) const
{
    for (const auto& [key, cached] : textures_) {
        if (cached.get() == texture) return key;
    }
    return {};
}

void TextureCache::removeTextureForKey(const std::string& key)
{
    if (textures_.erase(key) == 0) textures_.erase(keyForPath(key));
}

void TextureCache::removeTexture(Texture* texture)
{
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        it = it->second.get() == texture ? textures_.erase(it) : std::next(it);
    }
}

void TextureCache::removeUnusedTextures()
{
    for (auto it = textures_.begin(); it != textures_.end();) {
        it = it->second->getReferenceCount() == 1 ? textures_.erase(it) : std::next(it);
    }
}

void TextureCache::removeTexturesWithKeyPrefix(const std::string& prefix)
{
    std::string resolved = keyForPath(prefix);
    for (auto it = textures_.begin(); it != textures_.end();) {
        bool match = it->first.rfind(prefix, 0) == 0 || it->first.rfind(resolved, 0) == 0;
        it = match ? textures_.erase(it) : std::next(it);
    }
}

void TextureCache::removeAllTextures()
{
    textures_.clear();
}

} // namespace engine
