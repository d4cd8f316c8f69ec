// Decoding and compositing every frame of a GIF: ours against SDL_image's animation loader on
// the same file, and our whole sprite creation beside them; the closing table gives the ratios.
#include "engine/base/AutoreleasePool.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "game/catalogue/gif/CacheGif.h"
#include "game/catalogue/gif/GIFMovie.h"
#include "tests/support/GifWriter.h"
#include "tests/support/TempDirectory.h"

#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>

namespace {

using testing_support::GifFrameSpec;
using testing_support::GifSpec;

// Frames of random-looking patches over a full first frame, with every disposal method in turn,
// so compositing does its real work (backups, clears, partial rectangles).
GifSpec mixedDisposals(int width, int height, int frames)
{
    std::mt19937 random(7);
    GifSpec spec;
    spec.width = width;
    spec.height = height;
    for (int i = 0; i < 256; ++i) spec.globalMap.push_back(uint32_t(random()) & 0xFFFFFF);
    for (int f = 0; f < frames; ++f) {
        const int w = f == 0 ? width : width / 2 + int(random() % uint32_t(width / 2));
        const int h = f == 0 ? height : height / 2 + int(random() % uint32_t(height / 2));
        GifFrameSpec frame;
        frame.left = f == 0 ? 0 : int(random() % uint32_t(width - w + 1));
        frame.top = f == 0 ? 0 : int(random() % uint32_t(height - h + 1));
        frame.width = w;
        frame.height = h;
        frame.indices.resize(std::size_t(w) * std::size_t(h));
        // Runs of one colour, as drawn pictures have, so the file compresses like a real one.
        for (std::size_t i = 0; i < frame.indices.size(); ++i) frame.indices[i] = uint8_t((i / 37 + f * 11) % 256);
        frame.disposal = f % 4;
        frame.transparentIndex = f % 3 == 1 ? 255 : -1;
        frame.delay = 8;
        spec.frames.push_back(frame);
    }
    return spec;
}

struct Fixture {
    std::string name;
    std::string path;
};

const std::vector<Fixture>& fixtures()
{
    static testing_support::TempDirectory directory;
    static const std::vector<Fixture> made = [] {
        std::vector<Fixture> list = {{"100x320x240", directory / "small.gif"}, {"20x1024x768", directory / "large.gif"}};
        testing_support::writeGifFile(list[0].path, mixedDisposals(320, 240, 100));
        testing_support::writeGifFile(list[1].path, mixedDisposals(1024, 768, 20));
        return list;
    }();
    return made;
}

void ours(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        auto movie = GIFMovie::create(std::fopen(path.c_str(), "rb"));
        if (!movie) {
            state.SkipWithError("decode failed");
            return;
        }
        for (int i = 0; i < movie->getFrameCount(); ++i) benchmark::DoNotOptimize(movie->getGifFrameByIndex(i).bitmap);
    }
}

void sdl(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        IMG_Animation* animation = IMG_LoadAnimation(path.c_str());
        if (!animation) {
            state.SkipWithError("IMG_LoadAnimation failed");
            return;
        }
        benchmark::DoNotOptimize(animation->frames[animation->count - 1]);
        IMG_FreeAnimation(animation);
    }
}

// The sprite with its textures and sprite frames, released again inside the loop.
void sprite(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        engine::RefPtr<CacheGif> gif = CacheGif::create(path);
        if (!gif) {
            state.SkipWithError("CacheGif::create failed");
            return;
        }
        gif.reset();
        engine::AutoreleasePool::getInstance().clear();
    }
}

class TimeReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred) seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> seconds; // in the reporter's time unit
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (const Fixture& f : fixtures()) {
        benchmark::RegisterBenchmark(("Gif/" + f.name + "/ours").c_str(), ours, f.path)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Gif/" + f.name + "/sdl_image").c_str(), sdl, f.path)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Gif/" + f.name + "/sprite").c_str(), sprite, f.path)->Unit(benchmark::kMillisecond);
    }
    // Colour codes only for a terminal, so saved output stays plain text.
    TimeReporter reporter(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_Defaults
                                                 : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-14s %12s %12s %8s %14s\n", "file", "ours ms", "SDL_image ms", "ratio", "sprite ms");
    for (const Fixture& f : fixtures()) {
        const std::string key = "Gif/" + f.name + "/";
        auto o = reporter.seconds.find(key + "ours"), s = reporter.seconds.find(key + "sdl_image"),
             c = reporter.seconds.find(key + "sprite");
        if (o == reporter.seconds.end() || s == reporter.seconds.end() || s->second == 0) continue;
        std::printf("%-14s %12.2f %12.2f %7.2fx %14.2f\n", f.name.c_str(), o->second, s->second, o->second / s->second,
                    c == reporter.seconds.end() ? 0.0 : c->second);
    }
    benchmark::Shutdown();
    return 0;
}
