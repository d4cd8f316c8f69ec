// TrueType faces opened once per file and size.
#pragma once

#include <map>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontCache {
public:
    static FontCache& getInstance();
    ~FontCache();

    // The face of `file` (resolved through the search paths) at `size` pixels; nullptr when
    // the file is missing or not a font. Owned by the cache.
    TTF_Font* getFont(const std::string& file, int size);
    // Whether the font draws every code point of `text` with a glyph of its own.
    bool providesText(const std::string& file, const std::string& text);
    void clear();

private:
    FontCache() = default;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

} // namespace engine
