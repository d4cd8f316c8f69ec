// Opening TrueType faces through SDL2_ttf.
#include "engine/label/FontCache.h"

#include "engine/base/Log.h"
#include "engine/label/TextLayout.h"
#include "engine/render/ResourcePath.h"

#include <SDL_ttf.h>

namespace engine {

// Faces are opened on first request and kept in a map keyed by resolved path and size, so later
// requests get the same pointer until clear() closes it. getFont() starts SDL2_ttf on demand, and
// providesText() goes through it too.
FontCache& FontCache::getInstance()
{
    static FontCache cache;
    return cache;
}

FontCache::~FontCache()
{
    clear();
}

TTF_Font* FontCache::getFont(const std::string& file, int size)
{
    if (file.empty() || size <= 0) return nullptr;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log("FontCache: cannot start the font engine: %s", TTF_GetError());
        return nullptr;
    }
    std::string path = resolveResourcePath(file);
    auto key = std::make_pair(path, size);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFontIndex(path.c_str(), size, 0);
    if (!font) {
        log("FontCache: cannot open %s: %s", file.c_str(), TTF_GetError());
        return nullptr;
    }
    // Only successful opens are stored, so a failed file is tried again on the next call.
    fonts_[key] = font;
    return font;
}

bool FontCache::providesText(const std::string& file, const std::string& text)
{
    // Any size would do, since glyph coverage does not depend on it.
    TTF_Font* font = getFont(file, 16);
    if (!font) return false;
    for (char32_t code : decodeUtf8(text)) {
        if (code == '\n' || code == '\r') continue;
        if (!TTF_GlyphIsProvided32(font, code)) return false;
    }
    return true;
}

void FontCache::clear()
{
    // After TTF_Quit the fonts can no longer be closed, so their pointers are just dropped.
    if (TTF_WasInit()) {
        for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    }
    fonts_.clear();
}

} // namespace engine
