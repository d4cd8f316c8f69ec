// Textures shared by key: files by their resolved path, generated images by a caller's key.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

#include <map>
#include <string>

namespace engine {

class TextureCache {
public:
    static TextureCache& getInstance();

    // Loads a file once; later calls with the same file (relative or full path) return the
    // same texture. nullptr when the file is missing or does not decode.
    Texture* addImage(const std::string& path);
    // Makes a texture of `image` under `key`, or returns the one already there.
    Texture* addImage(Image* image, const std::string& key);
    Texture* getTextureForKey(const std::string& key) const;
    // The key a texture is cached under, "" when it is not cached.
    std::string getKeyForTexture(const Texture* texture) const;

    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture* texture);
    // Drops every texture held by nothing but the cache.
    void removeUnusedTextures();
    // Drops every texture whose key starts with `prefix` (a folder of pictures).
    void removeTexturesWithKeyPrefix(const std::string& prefix);
    void removeAllTextures();
    std::size_t getTextureCount() const { return textures_.size(); }

    // The cache key of a path: files are named by their full path, so that a relative and a
    // full path find the same texture.
    static std::string keyForPath(const std::string& path);

private:
    TextureCache() = default;
    std::map<std::string, RefPtr<Texture>> textures_;
};

} // namespace engine
