// One frame's quads recorded from the engine and drawn again straight through SDL, so a bench
// can set the engine's frame against the least SDL work that shows the same picture; and the
// two measured side by side.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace bench {

// Records the quads of one frame, in drawing order, and draws nothing.
class FrameRecorder : public engine::Renderer {
public:
    struct Quad {
        engine::RefPtr<engine::Texture> texture;
        engine::TexturedQuad quad;
    };
    void beginFrame(const engine::Color4B&) override { quads.clear(); }
    void endFrame() override {}
    void drawQuad(engine::Texture* texture, const engine::TexturedQuad& quad) override { quads.push_back({texture, quad}); }
    void pushClip(const engine::Rect&) override {}
    void popClip() override {}
    void addCommand(std::function<void()> command) override { command(); }
    std::vector<Quad> quads;
};

// Reads one pixel back so the frame's drawing has really finished before the clock stops.
inline void finishFrame(engine::SdlRenderer& r)
{
    uint32_t pixel;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r.getSdlRenderer(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
}

// Quads in a row sharing one texture, ready for one SDL_RenderGeometry.
struct QuadRun {
    SDL_Texture* texture;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

inline std::vector<QuadRun> quadRuns(const FrameRecorder& recorder, engine::SdlRenderer& renderer)
{
    std::vector<QuadRun> runs;
    for (const auto& q : recorder.quads) {
        SDL_Texture* device = q.texture ? q.texture->deviceTextureFor(renderer.getSerial()) : nullptr;
        if (runs.empty() || runs.back().texture != device) runs.push_back({device, {}, {}});
        QuadRun& run = runs.back();
        int first = int(run.vertices.size());
        for (int k = 0; k < 4; ++k) {
            SDL_Vertex v;
            v.position = {q.quad.positions[k].x, 640 - q.quad.positions[k].y};
            v.color = {q.quad.color.r, q.quad.color.g, q.quad.color.b, q.quad.color.a};
            v.tex_coord = {q.quad.texCoords[k].x, q.quad.texCoords[k].y};
            run.vertices.push_back(v);
        }
        for (int i : {0, 1, 2, 2, 1, 3}) run.indices.push_back(first + i);
    }
    return runs;
}

// One whole frame of the runs, finished like the engine's.
inline void drawQuadRuns(const std::vector<QuadRun>& runs, engine::SdlRenderer& renderer)
{
    SDL_Renderer* sdl = renderer.getSdlRenderer();
    renderer.beginFrame({0, 0, 0, 255});
    for (const QuadRun& run : runs) {
        SDL_RenderGeometry(sdl, run.texture, run.vertices.data(), int(run.vertices.size()), run.indices.data(),
                           int(run.indices.size()));
    }
    renderer.endFrame();
    finishFrame(renderer);
}

// Whether a frame bench shows its draw calls beside its quads.
enum class DrawCalls { Shown, Hidden };

// The engine's frame, one main loop per iteration after `beforeFrame` (what moves in the
// frame), finished like the raw loop's.
template <class BeforeFrame>
void measureEngineFrames(benchmark::State& state, engine::SdlRenderer& renderer, const FrameRecorder& recorder,
                         DrawCalls drawCalls, BeforeFrame beforeFrame)
{
    auto* director = engine::Director::getInstance();
    for (auto _ : state) {
        beforeFrame();
        director->mainLoop(1.0f / 60);
        finishFrame(renderer);
    }
    state.counters["quads"] = double(recorder.quads.size());
    if (drawCalls == DrawCalls::Shown) state.counters["draw_calls"] = renderer.getDrawCallCount();
    state.SetLabel(renderer.getBackendName());
}

// The recorded quads with the same textures in the same order, one SDL_RenderGeometry per run
// of quads sharing a texture: the engine frame's peer.
inline void measureRawSdlFrames(benchmark::State& state, engine::SdlRenderer& renderer, const FrameRecorder& recorder,
                                DrawCalls drawCalls)
{
    const std::vector<QuadRun> runs = quadRuns(recorder, renderer);
    for (auto _ : state) drawQuadRuns(runs, renderer);
    state.counters["quads"] = double(recorder.quads.size());
    if (drawCalls == DrawCalls::Shown) state.counters["draw_calls"] = double(runs.size());
    state.SetLabel(renderer.getBackendName());
}

} // namespace bench
