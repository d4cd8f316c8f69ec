// Texture sharing and release by key, object or use.
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/render/ResourcePath.h"

namespace engine {

// Maps keys to shared textures, holding one reference to each. Lookups and removal by key try the
// key as given and then its resolved path, so relative and full paths meet. Removal drops only the
// cache's reference: a texture in use elsewhere lives on, but a later addImage() makes a new one.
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
    // A failed load stores nothing, so the next call tries the file again.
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
    // An existing key wins and the given image is ignored; new pixels need the old entry removed
    // first or the texture updated.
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
        // A count of 1 is the cache's own reference. A newly made texture also has its autorelease
        // reference, so it survives until the pool is cleared.
        it = it->second->getReferenceCount() == 1 ? textures_.erase(it) : std::next(it);
    }
}

void TextureCache::removeTexturesWithKeyPrefix(const std::string& prefix)
{
    // Each key starts with the empty string, so an empty prefix would clear the whole cache.
    if (prefix.empty()) return;
    // A folder such as "userinterface/closet/" resolves to no file, so its keys are matched
    // against the folder under every search path and resolution sub-directory.
    std::vector<std::string> prefixes = resourcePathCandidates(prefix);
    // The prefix as written catches keys chosen by callers, which are not file paths.
    prefixes.push_back(prefix);
    auto matches = [&prefixes](const std::string& key) {
        for (const std::string& candidate : prefixes) {
            // Searching backwards from position 0 can only match at the start of the key.
            if (key.rfind(candidate, 0) == 0) return true;
        }
        return false;
    };
    for (auto it = textures_.begin(); it != textures_.end();) {
        it = matches(it->first) ? textures_.erase(it) : std::next(it);
    }
}

void TextureCache::removeAllTextures()
{
    textures_.clear();
}

} // namespace engine
