// One frame of 500 quads of one texture: batched by SdlRenderer against one geometry call each;
// the closing table gives the ratio batched / separate.
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"

#include "bench/support/BenchWindow.h"
#include "bench/support/ConsoleOutput.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Also stands as the draw call count of the separate benchmark, which makes one call per quad.
constexpr int kQuads = 500;

// One window and one small texture, shared by both benchmarks so that they draw the same picture.
// The quads come from quad(), which keeps their places identical on both sides.
struct Stage : bench::BenchWindow {
    Stage()
    {
        // 32 by 32 pixels of four bytes, 4096 in all, each byte 200, the alpha included.
        std::vector<uint8_t> pixels(32 * 32 * 4, 200);
        engine::RefPtr<engine::Image> image = engine::Image::create();
        image->initWithRawData(pixels.data(), 32, 32);
        texture = engine::Texture::createWithImage(image);
    }
    ~Stage()
    {
        // The texture is released while its renderer still exists, and the window goes last
        // because the renderer draws into it.
        texture.reset();
        renderer.reset();
        SDL_DestroyWindow(window);
    }
    // Lays the quads out in rows of 40 at a pitch of 28, so neighbours of 32 overlap by 4; i = 41
    // lands in column 1, row 1, at (28, 28). The corners run bottom left, bottom right, top left,
    // top right with y upwards, and the texture's v runs the other way.
    engine::TexturedQuad quad(int i) const
    {
        float x = float(i % 40) * 28, y = float(i / 40) * 28;
        engine::TexturedQuad q;
        q.positions[0] = {x, y};
        q.positions[1] = {x + 32, y};
        q.positions[2] = {x, y + 32};
        q.positions[3] = {x + 32, y + 32};
        q.texCoords[0] = {0, 1};
        q.texCoords[1] = {1, 1};
        q.texCoords[2] = {0, 0};
        q.texCoords[3] = {1, 0};
        return q;
    }
    engine::RefPtr<engine::Texture> texture;
};

Stage& stage()
{
    // Built on the first call, which both benchmarks make ahead of their timed loops.
    static Stage s;
    return s;
}

// Waits for the frame to be finished so that the figure is the drawing, not the queueing.
void finishFrame(engine::SdlRenderer& r)
{
    uint32_t pixel;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r.getSdlRenderer(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
}

void BM_BatchedFrame(benchmark::State& state)
{
    Stage& s = stage();
    for (auto _ : state) {
        s.renderer->beginFrame({0, 0, 0, 255});
        // Each quad uses the same texture, which is what lets the renderer join them.
        for (int i = 0; i < kQuads; ++i) s.renderer->drawQuad(s.texture, s.quad(i));
        s.renderer->endFrame();
        finishFrame(*s.renderer);
    }
    // Read once after the loop, so it is the renderer's count as the last frame left it.
    state.counters["draw_calls"] = s.renderer->getDrawCallCount();
    state.SetLabel(s.renderer->getBackendName());
}
BENCHMARK(BM_BatchedFrame)->Unit(benchmark::kMillisecond);

// The peer: the same quads, one SDL_RenderGeometry call each.
void BM_SeparateDraws(benchmark::State& state)
{
    Stage& s = stage();
    s.renderer->beginFrame({0, 0, 0, 255});
    s.renderer->drawQuad(s.texture, s.quad(0)); // uploads the texture
    s.renderer->endFrame();
    SDL_Renderer* sdl = s.renderer->getSdlRenderer();
    // Asked for after the frame above has drawn with the texture, and only once, so the loop times
    // no lookup.
    SDL_Texture* device = s.texture->deviceTextureFor(s.renderer->getSerial());
    // Two triangles sharing the diagonal between corners 1 and 2, in the corner order of quad().
    const int indices[6] = {0, 1, 2, 2, 1, 3};
    for (auto _ : state) {
        // The same frame set-up and copy to the window as the batched frame.
        s.renderer->beginFrame({0, 0, 0, 255});
        for (int i = 0; i < kQuads; ++i) {
            // Built inside the loop as in the batched benchmark, so both figures contain the same
            // cost for it.
            engine::TexturedQuad q = s.quad(i);
            SDL_Vertex v[4];
            for (int k = 0; k < 4; ++k) {
                // SDL counts y downwards from the top, the quads upwards from the bottom, so y is
                // taken from the height of 640: a corner at 28 goes to 612.
                v[k].position = {q.positions[k].x, 640 - q.positions[k].y};
                v[k].color = {255, 255, 255, 255};
                v[k].tex_coord = {q.texCoords[k].x, q.texCoords[k].y};
            }
            SDL_RenderGeometry(sdl, device, v, 4, indices, 6);
        }
        s.renderer->endFrame();
        finishFrame(*s.renderer);
    }
    state.counters["draw_calls"] = kQuads;
    state.SetLabel(s.renderer->getBackendName());
}
BENCHMARK(BM_SeparateDraws)->Unit(benchmark::kMillisecond);

// Keeps each run's mean time per frame, draw calls and back end for the closing table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double milliseconds = -1;
        double drawCalls = 0;
        std::string backend;
    };

    RatioReporter() : ConsoleReporter(bench::consoleOptions()) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Leaves out failed runs, runs without iterations, which would divide by zero, and the
            // mean or median rows that repetitions add.
            if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
            Figure& figure = figures[run.benchmark_name()];
            // Seconds for the whole run become milliseconds per frame: 0.5 s over 250 frames gives
            // 2 ms.
            figure.milliseconds = run.real_accumulated_time * 1e3 / double(run.iterations);
            const auto calls = run.counters.find("draw_calls");
            if (calls != run.counters.end()) figure.drawCalls = calls->second.value;
            figure.backend = run.report_label;
        }
    }

    std::map<std::string, Figure> figures;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto batched = reporter.figures.find("BM_BatchedFrame");
    const auto separate = reporter.figures.find("BM_SeparateDraws");
    // With either benchmark filtered out there is nothing to compare, and the program ends
    // normally without the table.
    if (batched == reporter.figures.end() || separate == reporter.figures.end()) return 0;
    std::printf("\none frame of %d quads of one texture (%s), batched against one geometry call each\n", kQuads,
                batched->second.backend.c_str());
    std::printf("%-10s %12s %12s\n", "", "ms/frame", "draw calls");
    std::printf("%-10s %12.3f %12.0f\n", "batched", batched->second.milliseconds, batched->second.drawCalls);
    std::printf("%-10s %12.3f %12.0f\n", "separate", separate->second.milliseconds, separate->second.drawCalls);
    // Below 1 the batched frame is the faster one: 2 ms against 8 ms prints 0.250x.
    std::printf("%-10s %11.3fx\n", "ratio", batched->second.milliseconds / separate->second.milliseconds);
    return 0;
}
