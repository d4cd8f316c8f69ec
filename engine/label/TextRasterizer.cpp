// Text layout and rendering on SDL2_ttf.
#include "engine/label/TextRasterizer.h"

#include "engine/base/Log.h"
#include "engine/label/FontCache.h"
#include "engine/label/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// layOut() wraps the text, measures each line and works out the box, and both public functions use
// it, so a measured size matches the rendered one. rasterizeText() then draws each line in white
// onto a transparent canvas of that box and turns the canvas into an image. The text block and the
// box are kept apart because fixed dimensions can make the box larger or smaller than the text.
struct Layout {
    std::vector<std::string> lines;
    std::vector<int> widths;
    int lineSkip = 0;
    int fontHeight = 0;
    int width = 0;
    int height = 0;
    int boxWidth = 0;
    int boxHeight = 0;
};

int measureWidth(TTF_Font* font, const std::string& text)
{
    if (text.empty()) return 0;
    int w = 0, h = 0;
    // A failed measurement counts as zero width, so such text is never wrapped for being too wide.
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

bool layOut(TTF_Font* font, const std::string& text, const TextStyle& style, Layout& out)
{
    if (!font) return false;
    int wrapWidth = 0;
    if (style.dimensions.width > 0) wrapWidth = int(std::floor(style.dimensions.width));
    if (style.maxLineWidth > 0) {
        int max = int(std::floor(style.maxLineWidth));
        // When both widths are set the narrower one wins: a box of 200.7 and a line limit of 150
        // wrap at 150.
        wrapWidth = wrapWidth > 0 ? std::min(wrapWidth, max) : max;
    }
    out.lines = text.empty() ? std::vector<std::string>{} :
                               wrapText(text, wrapWidth, [&](const std::string& s) { return measureWidth(font, s); });
    out.lineSkip = TTF_FontLineSkip(font);
    out.fontHeight = TTF_FontHeight(font);
    for (const std::string& line : out.lines) {
        out.widths.push_back(measureWidth(font, line));
        out.width = std::max(out.width, out.widths.back());
    }
    // The last line adds the font height instead of the line skip: three lines with skip 20 and
    // height 18 take 2 * 20 + 18 = 58.
    out.height = out.lines.empty() ? 0 : out.lineSkip * int(out.lines.size() - 1) + out.fontHeight;
    // The box is rounded up while the wrap width is rounded down, so lines wrapped at 200 fit a
    // 200.7 box drawn 201 wide.
    out.boxWidth = style.dimensions.width > 0 ? int(std::ceil(style.dimensions.width)) : out.width;
    out.boxHeight = style.dimensions.height > 0 ? int(std::ceil(style.dimensions.height)) : out.height;
    return true;
}

} // namespace

RasterizedText measureText(const std::string& text, const TextStyle& style)
{
    RasterizedText result;
    Layout layout;
    if (!layOut(FontCache::getInstance().getFont(style.fontFile, style.fontSize), text, style, layout)) return result;
    result.lines = layout.lines;
    result.size = Size(float(layout.boxWidth), float(layout.boxHeight));
    return result;
}

RasterizedText rasterizeText(const std::string& text, const TextStyle& style)
{
    RasterizedText result;
    TTF_Font* font = FontCache::getInstance().getFont(style.fontFile, style.fontSize);
    Layout layout;
    if (!layOut(font, text, style, layout)) return result;
    result.lines = layout.lines;
    result.size = Size(float(layout.boxWidth), float(layout.boxHeight));
    // Lines and size are already filled in, so the caller still gets them without an image. Empty
    // text with no fixed box ends here.
    if (layout.boxWidth <= 0 || layout.boxHeight <= 0) return result;

    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, layout.boxWidth, layout.boxHeight, 32, SDL_PIXELFORMAT_RGBA32);
    if (!canvas) return result;
    // Transparent pixels are white too, so blending half-covered glyph edges keeps them white; a
    // black background would leave grey fringes when tinted.
    SDL_FillRect(canvas, nullptr, SDL_MapRGBA(canvas->format, 255, 255, 255, 0));

    int top = 0;
    // Text taller than the box gives a negative top, and the blit clips it: 58 in a box of 40
    // starts at -9 when centred and at -18 at the bottom.
    if (style.vAlignment == TextVAlignment::CENTER) top = (layout.boxHeight - layout.height) / 2;
    if (style.vAlignment == TextVAlignment::BOTTOM) top = layout.boxHeight - layout.height;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        // Nothing to draw, but the index still counts, so the blank line keeps its row.
        if (layout.lines[i].empty()) continue;
        SDL_Surface* line = TTF_RenderUTF8_Blended(font, layout.lines[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (!line) {
            log("Label: cannot render a line: %s", TTF_GetError());
            continue;
        }
        int x = 0;
        if (style.hAlignment == TextHAlignment::CENTER) x = (layout.boxWidth - layout.widths[i]) / 2;
        if (style.hAlignment == TextHAlignment::RIGHT) x = layout.boxWidth - layout.widths[i];
        // Glyphs are white, so blending only merges the coverage of lines that overlap.
        SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_BLEND);
        SDL_Rect at{x, top + int(i) * layout.lineSkip, line->w, line->h};
        SDL_BlitSurface(line, nullptr, canvas, &at);
        SDL_FreeSurface(line);
    }
    RefPtr<Image> image = Image::create();
    if (image->initWithSurface(canvas)) result.image = image;
    return result;
}

} // namespace engine
