// The Renderer on SDL's 2-D renderer: batched SDL_RenderGeometry into an off-screen frame.
#pragma once

#include "engine/render/Image.h"
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Draws every frame into a target texture of the output size and copies it to the window, so
// the last frame can be read back with its alpha and the same row order on every back end.
// The frame holds premultiplied colour and is read back with straight alpha.
// Design points map to pixels by one uniform scale with the origin at the bottom-left.
class SdlRenderer : public Renderer {
public:
    // Tries the OpenGL and OpenGL ES 2 back ends, then the software one; the software back end
    // alone when `forceSoftware` or the environment asks for it (LUMICOT_RENDERER=software).
    // LUMICOT_RENDERER=opengl or =opengles2 puts that back end first. Logs the choice.
    static std::unique_ptr<SdlRenderer> create(SDL_Window* window, bool forceSoftware = false);
    // What LUMICOT_RENDERER asks for ("" when unset).
    static std::string requestedBackend();
    static bool softwareRequested() { return requestedBackend() == "software"; }
    // Window flags a renderer of `create` can use.
    static uint32_t windowFlags(bool forceSoftware = false);
    // Whether the renderer with this serial still exists (textures ask before freeing).
    static bool isAlive(uint64_t serial);

    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // "opengl", "opengles2" or "software".
    const std::string& getBackendName() const { return backend_; }
    // The back end with the GL renderer string where there is one, as logged at start.
    const std::string& getDescription() const { return description_; }
    bool isSoftware() const { return backend_ == "software"; }
    SDL_Renderer* getSdlRenderer() const { return renderer_; }
    uint64_t getSerial() const { return serial_; }

    // Pixels per design point.
    void setDesignScale(float scale) { scale_ = scale; }
    float getDesignScale() const { return scale_; }
    // The output in pixels.
    int getPixelsWide() const;
    int getPixelsHigh() const;

    void beginFrame(const Color4B& clearColor) override;
    void endFrame() override;
    void drawQuad(Texture* texture, const TexturedQuad& quad) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;
    void addCommand(std::function<void()> command) override;

    // Render targets: between beginTarget and endTarget every quad, clip and command goes into
    // `target` (made by Texture::createRenderTarget), inside a frame or outside one. One design
    // point is one pixel of the target, origin at its bottom-left. `clearColor` (when given)
    // fills it first. Targets nest; endTarget returns to what was drawn into before.
    bool beginTarget(Texture* target, const Color4B* clearColor = nullptr);
    void endTarget();
    bool isDrawingIntoTarget() const { return !targets_.empty(); }
    // A target's pixels, top row first, straight alpha; nullptr when it was never drawn into.
    Image* readTarget(Texture* target);

    // The last finished frame (or the one being drawn, from inside a command), top row first,
    // alpha kept. Returns an autoreleased image, nullptr when reading back fails.
    Image* readFrame();
    // readFrame() saved as PNG (or flattened JPG by extension).
    bool saveScreenshot(const std::string& path);

    // Counters of the last finished frame: geometry calls and texture uploads.
    int getDrawCallCount() const { return lastDrawCalls_; }
    int getUploadCount() const { return lastUploads_; }
    int getQuadCount() const { return lastQuads_; }

private:
    SdlRenderer(SDL_Renderer* renderer, std::string backend, std::string description);
    void flush();
    bool ensureFrameTarget();
    SDL_Texture* deviceTexture(Texture* texture);
    void applyClip();
    SDL_FPoint toPixels(const Vec2& p) const;
    Image* readTexture(SDL_Texture* texture, int width, int height);
    void clearPremultiplied(const Color4B& color);

    struct TargetState {
        SDL_Texture* previous;
        Texture* target;
        int height;
        float scale;
        std::vector<SDL_Rect> clips;
    };

    SDL_Renderer* renderer_;
    std::string backend_;
    std::string description_;
    uint64_t serial_;
    float scale_ = 1.0f;

    SDL_Texture* frame_ = nullptr;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    bool inFrame_ = false;

    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    SDL_Texture* batchTexture_ = nullptr;

    std::vector<SDL_Rect> clips_;
    std::vector<TargetState> targets_;
    // What design points map into now: the frame, or the innermost target.
    int outputHeight_ = 0;
    float outputScale_ = 1.0f;
    SDL_BlendMode premultipliedBlend_ = SDL_BLENDMODE_INVALID;

    int drawCalls_ = 0, uploads_ = 0, quads_ = 0;
    int lastDrawCalls_ = 0, lastUploads_ = 0, lastQuads_ = 0;
};

} // namespace engine
