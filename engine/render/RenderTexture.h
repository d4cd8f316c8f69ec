// An off-screen picture that nodes are drawn into, read back and saved as PNG or JPG.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

#include <functional>
#include <map>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

// Draws with SDL's software renderer into a surface of its own, so it works with or without
// a window and never disturbs the frame being drawn. One design point is one pixel; the
// target's origin is its bottom-left corner. A node is drawn with its own transform as if
// its parent were the target, also when it is not in any scene.
class RenderTexture : public Node, private Renderer {
public:
    enum class Format { JPG = 0, PNG = 1 };
    using SaveCallback = std::function<void(RenderTexture*, const std::string& fullPath)>;

    // Sizes are truncated to whole pixels; nullptr for an empty size.
    static RenderTexture* create(float width, float height);
    bool initWithSize(float width, float height);
    ~RenderTexture() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(const Color4B& color);
    // Draws `node` (and its subtree) into the target; only between begin and end.
    void visitNode(Node* node);
    void end();
    void clear(const Color4B& color);

    // The pixels, top row first, straight alpha. Autoreleased.
    Image* newImage() const;

    // Writes the picture into the writable directory under `fileName` and returns the full
    // path at once; the file is complete when this returns. The format follows the extension
    // (".jpg"/".jpeg" or else PNG); a JPG has no alpha, so the picture is flattened over
    // black. `onSaved` runs after the file is written (a failure is logged); "" for an empty
    // name.
    virtual std::string saveToFile(const std::string& fileName, SaveCallback onSaved = nullptr);
    virtual std::string saveToFile(const std::string& fileName, Format format, SaveCallback onSaved = nullptr);

protected:
    // Runs once the file is written (ok or not), before the callback; subclasses extend it.
    virtual void onSaveToFile(const std::string& fullPath, bool ok) {}

private:
    // Renderer, for the nodes drawn between begin and end.
    void beginFrame(const Color4B& clearColor) override;
    void endFrame() override;
    void drawQuad(Texture* texture, const TexturedQuad& quad) override;
    void pushClip(const Rect& worldRect) override;
    void popClip() override;
    void addCommand(std::function<void()> command) override;

    SDL_Texture* deviceTexture(Texture* texture);
    void applyClip();
    std::string save(const std::string& fileName, Format format, SaveCallback onSaved);

    int width_ = 0, height_ = 0;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool drawing_ = false;
    std::vector<Rect> clips_;
    std::map<Texture*, std::pair<RefPtr<Texture>, SDL_Texture*>> textures_;
};

} // namespace engine
