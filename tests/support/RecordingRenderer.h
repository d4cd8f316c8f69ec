// A renderer that records what the scene graph draws so tests can assert on it.
#pragma once

#include "engine/render/Renderer.h"

#include <vector>

namespace lumicot::test {

// Commands run at once, in drawing order, which is what the interface promises.
class RecordingRenderer : public engine::Renderer {
public:
    struct Quad {
        engine::Texture* texture = nullptr;
        engine::TexturedQuad quad;
        int clipDepth = 0; // clip rectangles open while it was drawn
    };
    struct Clip {
        engine::Rect rect;
        bool push = true;
        std::size_t quadIndex = 0; // number of quads drawn before it
    };

    void beginFrame(const engine::Color4B& clearColor) override;
    void endFrame() override;
    void drawQuad(engine::Texture* texture, const engine::TexturedQuad& quad) override;
    void pushClip(const engine::Rect& worldRect) override;
    void popClip() override;
    void addCommand(std::function<void()> command) override;

    // The quads and clips of the last frame (or of the one being drawn).
    const std::vector<Quad>& quads() const { return quads_; }
    const std::vector<Clip>& clips() const { return clips_; }
    int framesBegun() const { return framesBegun_; }
    int framesEnded() const { return framesEnded_; }
    int commandsRun() const { return commandsRun_; }
    int clipDepth() const { return clipDepth_; }
    engine::Color4B lastClearColor() const { return clearColor_; }

    // The solid quads (texture == nullptr) of the last frame.
    std::vector<Quad> solidQuads() const;
    // The axis-aligned bounds of a recorded quad.
    static engine::Rect bounds(const engine::TexturedQuad& quad);

private:
    std::vector<Quad> quads_;
    std::vector<Clip> clips_;
    engine::Color4B clearColor_;
    int framesBegun_ = 0;
    int framesEnded_ = 0;
    int commandsRun_ = 0;
    int clipDepth_ = 0;
};

} // namespace lumicot::test
