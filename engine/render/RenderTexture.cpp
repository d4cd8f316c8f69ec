// RenderTexture: SDL software rendering into a surface, read-back with straight alpha, saving.
#include "engine/render/RenderTexture.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

// Lets a node subtree draw itself into an SDL surface through the Renderer interface, then turns
// that surface into an Image or a file. Drawing is accepted between begin and end; visitNode
// passes this object to the node, whose quads and clips come back through drawQuad, pushClip and
// popClip. The surface holds premultiplied colour, which clear writes and newImage undoes. SDL may
// queue drawing, so the code flushes before the surface is read or a custom command runs.
RenderTexture* RenderTexture::create(float width, float height)
{
    auto* target = new RenderTexture();
    if (!target->initWithSize(width, height)) {
        delete target;
        return nullptr;
    }
    target->autorelease();
    return target;
}

bool RenderTexture::initWithSize(float width, float height)
{
    if (!Node::init()) return false;
    // Fractions are cut off, so 99.9 becomes 99 and 0.5 becomes 0, which is refused. The content
    // size set below uses the truncated values, keeping it equal to the pixels.
    width_ = int(width);
    height_ = int(height);
    if (width_ <= 0 || height_ <= 0) return false;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) {
        log("render texture: no %dx%d surface: %s", width_, height_, SDL_GetError());
        return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        log("render texture: no software renderer: %s", SDL_GetError());
        return false;
    }
    // This mode governs quads without a texture; textured ones use the mode set on their device
    // texture in deviceTexture.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    setContentSize({float(width_), float(height_)});
    clear(Color4B(0, 0, 0, 0));
    return true;
}

RenderTexture::~RenderTexture()
{
    // The order matters: device textures belong to the renderer, and the renderer draws into the
    // surface, so each goes before what it depends on. Null checks let this clean up after a
    // failed initWithSize too.
    for (auto& [key, entry] : textures_) SDL_DestroyTexture(entry.second);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

void RenderTexture::clear(const Color4B& color)
{
    if (!renderer_) return;
    SDL_RenderSetClipRect(renderer_, nullptr);
    // The surface holds premultiplied colour, as blending over it produces.
    auto premultiply = [&](uint8_t c) { return uint8_t((c * color.a + 127) / 255); };
    // Clearing stores the colour without blending, so it is multiplied here: 128 at alpha 128 is
    // stored as 16511 / 255 = 64.
    SDL_SetRenderDrawColor(renderer_, premultiply(color.r), premultiply(color.g), premultiply(color.b), color.a);
    SDL_RenderClear(renderer_);
    SDL_RenderFlush(renderer_);
}

void RenderTexture::begin()
{
    drawing_ = true;
    // Clips left over from an earlier pass are dropped, so each pass starts unclipped.
    clips_.clear();
    applyClip();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a)
{
    // Clamping comes before the narrowing: 1.2 gives 306 and is held at 255, where a bare cast
    // would wrap to 50.
    auto c = [](float v) { return uint8_t(std::clamp(std::lround(v * 255), 0L, 255L)); };
    beginWithClear(Color4B(c(r), c(g), c(b), c(a)));
}

void RenderTexture::beginWithClear(const Color4B& color)
{
    clear(color);
    begin();
}

void RenderTexture::visitNode(Node* node)
{
    if (!drawing_ || !node) return;
    // The identity stands in for the parent's transform, so the node's own position is measured
    // from the target's bottom-left corner.
    node->visit(*this, AffineTransform::IDENTITY);
}

void RenderTexture::end()
{
    if (!drawing_) return;
    SDL_RenderFlush(renderer_);
    drawing_ = false;
}

void RenderTexture::beginFrame(const Color4B& clearColor) { beginWithClear(clearColor); }
void RenderTexture::endFrame() { end(); }

SDL_Texture* RenderTexture::deviceTexture(Texture* texture)
{
    auto it = textures_.find(texture);
    if (it != textures_.end()) return it->second.second;
    Image* image = texture->getImage();
    if (!image || image->isEmpty()) return nullptr;
    SDL_Texture* device = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                            image->getWidth(), image->getHeight());
    if (!device) return nullptr;
    SDL_UpdateTexture(device, nullptr, image->getData(), image->getWidth() * 4);
    SDL_SetTextureBlendMode(device, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(device, texture->getFilter() == Texture::Filter::Linear ? SDL_ScaleModeLinear
                                                                                   : SDL_ScaleModeNearest);
    // The reference keeps the Texture alive as long as its entry, so its address cannot be reused
    // by another texture and find the wrong pixels. Pixels and filter are taken at first use.
    textures_[texture] = {RefPtr<Texture>(texture), device};
    return device;
}

void RenderTexture::drawQuad(Texture* texture, const TexturedQuad& quad)
{
    if (!drawing_) return;
    if (!clips_.empty() && (clips_.back().size.width <= 0 || clips_.back().size.height <= 0)) return;
    SDL_Texture* device = nullptr;
    // A texture with no device copy skips the quad; passing null on to SDL would draw it as a
    // solid colour.
    if (texture && !(device = deviceTexture(texture))) return;
    SDL_Vertex vertices[4];
    SDL_Color color{quad.color.r, quad.color.g, quad.color.b, quad.color.a};
    for (int i = 0; i < 4; ++i) {
        // World y grows upwards and SDL's downwards: in a target 100 high, y = 30 becomes 70.
        // Texture coordinates already have v = 0 at the top and pass unchanged.
        vertices[i].position = {quad.positions[i].x, float(height_) - quad.positions[i].y};
        vertices[i].color = color;
        vertices[i].tex_coord = {quad.texCoords[i].x, quad.texCoords[i].y};
    }
    // Two triangles sharing the diagonal from bottom-right (1) to top-left (2).
    const int indices[6] = {0, 1, 2, 2, 1, 3};
    SDL_RenderGeometry(renderer_, device, vertices, 4, indices, 6);
}

void RenderTexture::applyClip()
{
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const Rect& r = clips_.back();
    // SDL wants the top edge, hence getMaxY: in a target 100 high, a clip from y = 10 to 30 starts
    // at row 70 and is 20 high.
    SDL_Rect rect{int(std::lround(r.getMinX())), int(std::lround(height_ - r.getMaxY())),
                  int(std::lround(r.size.width)), int(std::lround(r.size.height))};
    // An empty clip is not handed to SDL, which keeps the earlier rectangle; drawQuad drops quads
    // itself while the innermost clip is empty.
    if (rect.w > 0 && rect.h > 0) SDL_RenderSetClipRect(renderer_, &rect);
}

void RenderTexture::pushClip(const Rect& worldRect)
{
    Rect r = worldRect;
    if (!clips_.empty()) {
        const Rect& outer = clips_.back();
        float x0 = std::max(r.getMinX(), outer.getMinX()), y0 = std::max(r.getMinY(), outer.getMinY());
        float x1 = std::min(r.getMaxX(), outer.getMaxX()), y1 = std::min(r.getMaxY(), outer.getMaxY());
        // Rectangles that do not meet would give a negative size, for example x from 60 to 50; it
        // becomes 0, which drawQuad takes as nothing visible.
        r = Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    }
    clips_.push_back(r);
    applyClip();
}

void RenderTexture::popClip()
{
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void RenderTexture::addCommand(std::function<void()> command)
{
    // Quads queued so far must reach the surface first, to keep the command in its place in the
    // drawing order.
    SDL_RenderFlush(renderer_);
    if (command) command();
}

Image* RenderTexture::newImage() const
{
    if (!renderer_) return nullptr;
    SDL_RenderFlush(renderer_);
    std::vector<uint8_t> pixels(size_t(width_) * height_ * 4);
    SDL_LockSurface(surface_);
    for (int y = 0; y < height_; ++y)
        std::copy_n(static_cast<const uint8_t*>(surface_->pixels) + size_t(y) * surface_->pitch, size_t(width_) * 4,
                    pixels.data() + size_t(y) * width_ * 4);
    SDL_UnlockSurface(surface_);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        uint8_t a = pixels[i + 3];
        if (a == 255) continue;
        // Divides the alpha back out, rounding to nearest: 64 at alpha 128 gives (16320 + 64) /
        // 128 = 128. The cap at 255 covers colour that rounding left above its alpha; alpha 0 has
        // no colour to recover and becomes black.
        for (size_t c = 0; c < 3; ++c)
            pixels[i + c] = a == 0 ? 0 : uint8_t(std::min(255, (pixels[i + c] * 255 + a / 2) / a));
    }
    Image* image = Image::create();
    if (!image->initWithRawData(pixels.data(), width_, height_)) return nullptr;
    return image;
}

std::string RenderTexture::saveToFile(const std::string& fileName, SaveCallback onSaved)
{
    std::string lower = fileName;
    // Only this copy is lowercased for the extension test; the file keeps the name as given.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    bool jpg = lower.ends_with(".jpg") || lower.ends_with(".jpeg");
    return save(fileName, jpg ? Format::JPG : Format::PNG, std::move(onSaved));
}

std::string RenderTexture::saveToFile(const std::string& fileName, Format format, SaveCallback onSaved)
{
    return save(fileName, format, std::move(onSaved));
}

std::string RenderTexture::save(const std::string& fileName, Format format, SaveCallback onSaved)
{
    if (fileName.empty()) return {};
    std::string fullPath = FileUtils::getInstance()->getWritablePath() + fileName;
    // The hook or the callback may release the last outside reference, so one is held until the
    // path is returned.
    RefPtr<RenderTexture> keep(this);
    Image* image = newImage();
    bool ok = image && image->saveToFile(fullPath, format == Format::JPG ? Image::Format::JPG : Image::Format::PNG);
    if (!ok) log("render texture: cannot write \"%s\"", fullPath.c_str());
    onSaveToFile(fullPath, ok);
    // The callback also runs after a failed write, and the path is returned either way; only
    // onSaveToFile is told the outcome.
    if (onSaved) onSaved(this, fullPath);
    return fullPath;
}

} // namespace engine
