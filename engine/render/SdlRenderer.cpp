// Back-end choice, batching of quads per texture, clipping and read-back of the frame.
#include "engine/render/SdlRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>

namespace engine {

namespace {

// Draws quads through SDL's 2-D renderer: drawQuad() gathers those sharing a device texture into
// one vertex and index list, and flush() submits the list when the texture, clip or target
// changes, before a command and before a read-back. A frame runs from beginFrame(), which selects
// an off-screen texture, to endFrame(), which copies that texture to the window. Targets nest
// through a stack that saves the outer mapping and clips. Device textures are made on first use
// and tagged with the renderer's serial; the registry of live serials tells a texture whether its
// device copy still exists.
std::mutex registryMutex;
// Filled by the constructor and emptied by the destructor under registryMutex; isAlive() reads it
// for textures that may outlive their renderer.
std::set<uint64_t> liveRenderers;
// Serials start at 1 because a Texture without a device copy carries serial 0, which must match no
// renderer.
uint64_t nextSerial = 1;

std::string glRendererString()
{
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return {};
    const unsigned char* renderer = getString(0x1F01); // GL_RENDERER
    const unsigned char* version = getString(0x1F02);  // GL_VERSION
    std::string text = renderer ? reinterpret_cast<const char*>(renderer) : "";
    if (version) text += std::string(", ") + reinterpret_cast<const char*>(version);
    return text;
}

// An axis-aligned quad (corners bottom-left, bottom-right, top-left, top-right) whose texture
// runs across the screen's horizontal along its vertical edge.
bool needsTriangleFan(const SDL_Vertex* v)
{
    float ex = v[1].position.x - v[0].position.x, ey = v[1].position.y - v[0].position.y;
    float fx = v[2].position.x - v[0].position.x, fy = v[2].position.y - v[0].position.y;
    // Exact comparison is meant: only quads with edges exactly along the axes count. With corners
    // (0,100), (50,100), (0,0) the first edge is horizontal; if u is 0 at both of its ends, the
    // image's u axis runs vertically and the answer is true. With u going from 0 to 1 along it,
    // the image is upright and the answer is false.
    bool firstHorizontal = ey == 0 && fx == 0;
    bool firstVertical = ex == 0 && fy == 0;
    if (!firstHorizontal && !firstVertical) return false;
    const SDL_Vertex& alongX = firstHorizontal ? v[1] : v[2];
    return alongX.tex_coord.x == v[0].tex_coord.x;
}

SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b)
{
    SDL_Rect out{0, 0, 0, 0};
    // Disjoint rectangles give zero width and height at a's corner, which drawQuad() reads as
    // "draw nothing": {0,0,10,10} and {20,0,5,5} give {0,0,0,0}.
    if (!SDL_IntersectRect(&a, &b, &out)) out = {a.x, a.y, 0, 0};
    return out;
}

} // namespace

std::string SdlRenderer::requestedBackend()
{
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const char* value = std::getenv("LUMICOT_RENDERER");
    return value ? std::string(value) : std::string();
}

uint32_t SdlRenderer::windowFlags(bool forceSoftware)
{
    return (forceSoftware || softwareRequested()) ? 0u : uint32_t(SDL_WINDOW_OPENGL);
}

bool SdlRenderer::isAlive(uint64_t serial)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    return liveRenderers.count(serial) != 0;
}

std::unique_ptr<SdlRenderer> SdlRenderer::create(SDL_Window* window, bool forceSoftware)
{
    if (!window) return nullptr;
    std::vector<std::string> order;
    std::string requested = requestedBackend();
    if (forceSoftware || requested == "software") {
        order = {"software"};
    } else {
        if (requested == "opengl" || requested == "opengles2") order.push_back(requested);
        // The requested back end already stands first and is not added twice: a request for
        // opengles2 gives opengles2, opengl, software.
        for (const char* name : {"opengl", "opengles2", "software"}) {
            if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
        }
    }
    for (const std::string& name : order) {
        // SDL reads this hint inside SDL_CreateRenderer when the index is -1, so it has to be set
        // anew for each candidate.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, name.c_str());
        Uint32 flags = name == "software" ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
        SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer) {
            log("renderer: %s unavailable: %s", name.c_str(), SDL_GetError());
            continue;
        }
        SDL_RendererInfo info;
        SDL_GetRendererInfo(renderer, &info);
        std::string backend = info.name ? info.name : name;
        std::string description = backend;
        if (backend != "software") {
            std::string gl = glRendererString();
            if (!gl.empty()) description += " (" + gl + ")";
        }
        log("renderer: %s", description.c_str());
        return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, backend, description));
    }
    log("renderer: no back end could be created");
    return nullptr;
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::string backend, std::string description)
    : renderer_(renderer), backend_(std::move(backend)), description_(std::move(description))
{
    std::lock_guard<std::mutex> lock(registryMutex);
    serial_ = nextSerial++;
    liveRenderers.insert(serial_);
    // Quads without a texture blend by this draw mode. SDL starts with no blending, which would
    // make translucent colours overwrite what lies below them.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Result = source + destination * (1 - source alpha), for colour and alpha alike. A
    // premultiplied 128 at alpha 128 over 100 gives 128 + 100 * 127 / 255, about 178. SDL's
    // standard mode would multiply the source colour by its alpha a second time.
    premultipliedBlend_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                     SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                     SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

SdlRenderer::~SdlRenderer()
{
    {
        // The serial goes before the SDL renderer does, so a Texture destroyed later finds
        // isAlive() false and does not free a device texture that SDL has already freed.
        std::lock_guard<std::mutex> lock(registryMutex);
        liveRenderers.erase(serial_);
    }
    // Frees every device texture made by this renderer, the frame target included. Once the
    // video subsystem has quit, SDL has destroyed it with its window already.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_DestroyRenderer(renderer_);
}

int SdlRenderer::getPixelsWide() const
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderer::getPixelsHigh() const
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

bool SdlRenderer::ensureFrameTarget()
{
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (frame_ && w == frameWidth_ && h == frameHeight_) return true;
    if (w <= 0 || h <= 0) return false; // a minimised window has no pixels to draw into
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!frame_) {
        log("renderer: no frame target %dx%d: %s", w, h, SDL_GetError());
        return false;
    }
    // The frame's colour already contains its alpha, so endFrame() has to copy it unblended;
    // blending would apply the alpha twice and darken translucent areas.
    SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    frameWidth_ = w;
    frameHeight_ = h;
    return true;
}

void SdlRenderer::beginFrame(const Color4B& clearColor)
{
    drawCalls_ = uploads_ = quads_ = 0;
    ensureFrameTarget();
    SDL_SetRenderTarget(renderer_, frame_);
    clips_.clear();
    // Set after the target switch, because switching targets can change SDL's own clip state.
    SDL_RenderSetClipRect(renderer_, nullptr);
    targets_.clear();
    // toPixels() and pushClip() map by these two values, so they are taken once
    // ensureFrameTarget() has settled the height. A setDesignScale() call during a frame therefore
    // counts from the next beginFrame().
    outputHeight_ = frameHeight_;
    outputScale_ = scale_;
    clearPremultiplied(clearColor);
    inFrame_ = true;
}

void SdlRenderer::clearPremultiplied(const Color4B& color)
{
    // Frames and targets hold premultiplied colour: blending over a premultiplied target with
    // SDL's standard blend mode is exactly "over", so the clear colour is premultiplied too.
    auto premultiply = [&](uint8_t c) { return uint8_t((c * color.a + 127) / 255); };
    // Adding 127 rounds to the nearest value: red 200 at alpha 128 gives (25600 + 127) / 255 =
    // 100. The alpha itself is written unchanged.
    SDL_SetRenderDrawColor(renderer_, premultiply(color.r), premultiply(color.g), premultiply(color.b), color.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::endFrame()
{
    while (!targets_.empty()) endTarget(); // a target left open ends with the frame
    // The last batch must go out while the frame texture is still the render target; after the
    // switch below it would land in the window.
    flush();
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (frame_) SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    inFrame_ = false;
    lastDrawCalls_ = drawCalls_;
    lastUploads_ = uploads_;
    lastQuads_ = quads_;
}

SDL_FPoint SdlRenderer::toPixels(const Vec2& p) const
{
    // SDL counts rows from the top, design points from the bottom. With height 720 and scale 2,
    // point (10, 20) becomes pixel (20, 680).
    return {p.x * outputScale_, float(outputHeight_) - p.y * outputScale_};
}

SDL_Texture* SdlRenderer::deviceTexture(Texture* texture)
{
    SDL_Texture* device = texture->deviceTextureFor(serial_);
    // A render target is never marked stale, so once it has a device texture for this renderer it
    // leaves here and keeps its drawn content.
    if (device && !texture->isDeviceTextureStale()) return device;
    if (texture->isRenderTarget()) {
        device = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                   texture->getPixelsWide(), texture->getPixelsHigh());
        if (!device) {
            log("renderer: cannot create a %dx%d target: %s", texture->getPixelsWide(), texture->getPixelsHigh(),
                SDL_GetError());
            return nullptr;
        }
        // Its colour is premultiplied; the software back end has no such blend mode and
        // falls back to the plain one (translucent edges come out darker there).
        if (SDL_SetTextureBlendMode(device, premultipliedBlend_) != 0) SDL_SetTextureBlendMode(device, SDL_BLENDMODE_BLEND);
        texture->setDeviceTexture(serial_, device);
        texture->markDeviceTextureCurrent();
        // New target textures start with undefined content and are cleared to transparent. This
        // can happen in the middle of other drawing, so the former target and clip are put back;
        // quads still waiting in vertices_ are submitted later and land where they belong.
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, device);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetRenderTarget(renderer_, previous);
        if (!targets_.empty() || inFrame_) applyClip();
        return device;
    }
    Image* image = texture->getImage();
    if (!image || image->isEmpty()) return nullptr;
    // A stale texture of unchanged size still has its device copy, and then only the pixels are
    // uploaded again.
    if (!device) {
        device = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                   image->getWidth(), image->getHeight());
        if (!device) {
            log("renderer: cannot create a %dx%d texture: %s", image->getWidth(), image->getHeight(),
                SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(device, SDL_BLENDMODE_BLEND);
        texture->setDeviceTexture(serial_, device);
    }
    // setFilter() reaches a device texture only if one exists, so a filter chosen earlier is
    // applied here.
    SDL_SetTextureScaleMode(device, texture->getFilter() == Texture::Filter::Linear ? SDL_ScaleModeLinear
                                                                                   : SDL_ScaleModeNearest);
    SDL_UpdateTexture(device, nullptr, image->getData(), image->getWidth() * 4);
    texture->markDeviceTextureCurrent();
    ++uploads_;
    return device;
}

void SdlRenderer::drawQuad(Texture* texture, const TexturedQuad& quad)
{
    // Quads drawn outside both a frame and a target are dropped.
    if (!inFrame_ && targets_.empty()) return;
    if (!clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0)) return;
    SDL_Texture* device = nullptr;
    bool premultiplied = false;
    if (texture) {
        if (!targets_.empty() && targets_.back().target == texture) return; // drawing into itself
        device = deviceTexture(texture);
        if (!device) return;
        SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
        SDL_GetTextureBlendMode(device, &mode);
        // The blend mode is checked as well because the software fallback leaves a target on the
        // standard mode, which multiplies by alpha itself and needs the tint unmultiplied.
        premultiplied = texture->isRenderTarget() && mode == premultipliedBlend_;
    }
    // One geometry call takes one texture, so a change ends the batch: textures A, A, B, A cost
    // three calls. Untextured quads share the null texture and batch together.
    if (device != batchTexture_ && !vertices_.empty()) flush();
    batchTexture_ = device;

    // Indices count from the start of the batch, not of the quad: the second plain quad has base 4
    // and adds 4, 5, 6, 6, 5, 7.
    int base = static_cast<int>(vertices_.size());
    SDL_Color color{quad.color.r, quad.color.g, quad.color.b, quad.color.a};
    // White at alpha 128 becomes 128, 128, 128 with alpha 128, which halves both colour and
    // coverage.
    if (premultiplied) {
        // The tint must be premultiplied too for opacity to fade a premultiplied texture.
        color.r = uint8_t(color.r * color.a / 255);
        color.g = uint8_t(color.g * color.a / 255);
        color.b = uint8_t(color.b * color.a / 255);
    }
    for (int i = 0; i < 4; ++i) {
        SDL_Vertex v;
        v.position = toPixels(quad.positions[i]);
        v.color = color;
        v.tex_coord = {quad.texCoords[i].x, quad.texCoords[i].y};
        vertices_.push_back(v);
    }
    if (isSoftware() && texture && needsTriangleFan(&vertices_[base])) {
        // SDL's software back end turns an axis-aligned quad into a blit and gets the
        // orientation wrong when the image is turned a quarter on screen; four triangles
        // around the centre are never taken for a rectangle.
        SDL_Vertex centre;
        // Corners 0 and 3 are diagonal opposites, so their mean is the middle of the quad, for
        // position and texture coordinate alike.
        centre.position = {(vertices_[base].position.x + vertices_[base + 3].position.x) / 2,
                           (vertices_[base].position.y + vertices_[base + 3].position.y) / 2};
        centre.tex_coord = {(vertices_[base].tex_coord.x + vertices_[base + 3].tex_coord.x) / 2,
                            (vertices_[base].tex_coord.y + vertices_[base + 3].tex_coord.y) / 2};
        centre.color = color;
        vertices_.push_back(centre);
        // The triangles follow the outline 0-1, 1-3, 3-2, 2-0, each closed by the centre, vertex
        // 4. Such a quad costs five vertices and twelve indices instead of four and six.
        for (int i : {0, 1, 4, 1, 3, 4, 3, 2, 4, 2, 0, 4}) indices_.push_back(base + i);
    } else {
        // Corners are bottom-left, bottom-right, top-left, top-right.
        for (int i : {0, 1, 2, 2, 1, 3}) indices_.push_back(base + i);
    }
    ++quads_;
}

void SdlRenderer::flush()
{
    if (vertices_.empty()) return;
    if (SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size())) != 0) {
        log("renderer: geometry failed: %s", SDL_GetError());
    }
    // A failed batch is counted and discarded like a drawn one, so it is not submitted again with
    // the next quads.
    ++drawCalls_;
    vertices_.clear();
    indices_.clear();
}

void SdlRenderer::applyClip()
{
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
    } else if (clips_.back().w > 0 && clips_.back().h > 0) {
        SDL_RenderSetClipRect(renderer_, &clips_.back());
    }
    // An empty clip draws nothing: drawQuad drops quads instead of trusting every back end.
}

void SdlRenderer::pushClip(const Rect& worldRect)
{
    // Quads already batched belong under the old clip and must be submitted before it changes.
    flush();
    // Edges are rounded, not the width, so neighbouring clips share a border: at scale 1.5, x from
    // 1 to 2 gives pixels 2 to 3 and x from 2 to 3 gives 3 to 5, with no gap or overlap.
    auto x0 = static_cast<int>(std::lround(worldRect.getMinX() * outputScale_));
    auto x1 = static_cast<int>(std::lround(worldRect.getMaxX() * outputScale_));
    // The flip makes the upper edge the first row: with height 100 and scale 1, y from 10 to 30
    // gives rows 70 to 90.
    auto y0 = static_cast<int>(std::lround(outputHeight_ - worldRect.getMaxY() * outputScale_));
    auto y1 = static_cast<int>(std::lround(outputHeight_ - worldRect.getMinY() * outputScale_));
    SDL_Rect rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    // An inner clip can only narrow the outer one. The stack stores the already intersected
    // rectangle, so popClip() needs no recalculation.
    if (!clips_.empty()) rect = intersect(clips_.back(), rect);
    clips_.push_back(rect);
    applyClip();
}

void SdlRenderer::popClip()
{
    flush();
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

void SdlRenderer::addCommand(std::function<void()> command)
{
    // The command runs at once, not later. Flushing first puts its own SDL drawing above the
    // earlier quads; SDL state that it changes is not restored here.
    flush();
    if (command) command();
}

bool SdlRenderer::beginTarget(Texture* target, const Color4B* clearColor)
{
    if (!target || !target->isRenderTarget()) return false;
    flush();
    SDL_Texture* device = deviceTexture(target);
    if (!device) return false;
    // Saved after deviceTexture(), which puts back any target it switched. The Texture is held by
    // plain pointer, so the caller must keep it alive until endTarget().
    targets_.push_back({SDL_GetRenderTarget(renderer_), target, outputHeight_, outputScale_, clips_});
    SDL_SetRenderTarget(renderer_, device);
    outputHeight_ = target->getPixelsHigh();
    // Design scale does not apply inside a target: one point is one pixel, and clips start afresh.
    outputScale_ = 1.0f;
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Without a clear colour the target keeps what was drawn into it before.
    if (clearColor) clearPremultiplied(*clearColor);
    return true;
}

void SdlRenderer::endTarget()
{
    if (targets_.empty()) return;
    // Pending quads are in the inner target's coordinates and must be drawn before the outer one
    // returns.
    flush();
    TargetState state = std::move(targets_.back());
    targets_.pop_back();
    SDL_SetRenderTarget(renderer_, state.previous);
    outputHeight_ = state.height;
    outputScale_ = state.scale;
    clips_ = std::move(state.clips);
    applyClip();
}

Image* SdlRenderer::readTarget(Texture* target)
{
    if (!target || !target->isRenderTarget()) return nullptr;
    SDL_Texture* device = target->deviceTextureFor(serial_);
    if (!device) return nullptr;
    return readTexture(device, target->getPixelsWide(), target->getPixelsHigh());
}

Image* SdlRenderer::readFrame()
{
    if (!frame_ && !ensureFrameTarget()) return nullptr;
    return readTexture(frame_, frameWidth_, frameHeight_);
}

Image* SdlRenderer::readTexture(SDL_Texture* texture, int width, int height)
{
    // Quads of an unfinished frame or target are still in the batch and would be absent from the
    // picture.
    flush();
    if (!texture) return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, texture);
    // A clip rectangle would limit the read-back on some back ends.
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Widening before the multiplication keeps the byte count out of int arithmetic.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    int status = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), width * 4);
    SDL_SetRenderTarget(renderer_, previous);
    if (inFrame_ || !targets_.empty()) applyClip();
    if (status != 0) {
        log("renderer: read-back failed: %s", SDL_GetError());
        return nullptr;
    }
    // Back to straight alpha, as image files keep it.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        uint8_t a = pixels[i + 3];
        if (a == 255) continue;
        for (size_t c = 0; c < 3; ++c) {
            // Colour 100 at alpha 128 becomes (25500 + 64) / 128 = 199. A colour above its alpha
            // would exceed the byte range (130 at 128 gives 259), hence the cap, and alpha 0 is
            // kept away from the division.
            pixels[i + c] = a == 0 ? 0 : uint8_t(std::min(255, (pixels[i + c] * 255 + a / 2) / a));
        }
    }
    Image* image = Image::create();
    if (!image->initWithRawData(pixels.data(), width, height)) return nullptr;
    return image;
}

bool SdlRenderer::saveScreenshot(const std::string& path)
{
    Image* image = readFrame();
    return image && image->saveToFile(path);
}

} // namespace engine
