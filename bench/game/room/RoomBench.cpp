// A furnished room of 150 items: one engine frame against a raw SDL loop drawing the same
// quads, and the re-sort after one move against sorting the room from scratch.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/catalogue/ResTable.h"
#include "game/room/IsometricScene.h"
#include "game/room/OrderRects.h"
#include "bench/support/RecordedFrame.h"
#include "tests/game/protocol/FakeHostServices.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr size_t kItems = 150;

using bench::FrameRecorder;
using bench::finishFrame;

class VersionedHost : public FakeHostServices {
public:
    int getAppVersionCode() override { return 100; }
};

// The room built from the catalogue through the placement rules, the same on every run: rugs
// under furniture, furniture, items on supports, wall items on both walls.
RoomItemList furnish(IsometricScene* room)
{
    std::vector<DecorationItem*> rugs, furniture, smalls, walls;
    for (const auto& material : ResTable::getInstance()->getDecorationItems()) {
        auto* r = dynamic_cast<DecorationItem*>(material.get());
        if (!r || r->isSummaryOnly()) continue;
        bool flat = !(r->getTileSize3D().zh > 0);
        if (r->getTypeId() == DecorationItem::DecoPositionWall) walls.push_back(r);
        else if (r->getTypeId() != DecorationItem::DecoPositionFloor) continue;
        else if (flat) rugs.push_back(r);
        else if (r->getTileSize3D().xw * r->getTileSize3D().yl <= 1 && !r->isPlaceOnTop()) smalls.push_back(r);
        else furniture.push_back(r);
    }
    RoomItemList placed;
    std::map<int, int> indexes;
    auto tryAt = [&](DecorationItem* r, float x, float y, float z, DecorationRotation rotation) {
        if (placed.size() >= kItems || !r->canRotateTo(rotation)) return false;
        engine::RefPtr<RoomDecorationItem> item = RoomDecorationItem::create(r->getId(), indexes[r->getId()], rotation, {x, y, z});
        if (!room->addSprite(item)) return false;
        ++indexes[r->getId()];
        placed.push_back(item);
        return true;
    };
    const engine::Rect floor = room->getFloorZone();
    size_t n = 0;
    for (float y = floor.getMinY(); y < floor.getMaxY(); y += 3) {
        for (float x = floor.getMinX(); x < floor.getMaxX(); x += 3) tryAt(rugs[n++ % rugs.size()], x, y, 0, Rotation0);
    }
    n = 0;
    for (float y = floor.getMinY(); y < floor.getMaxY(); ++y) {
        for (float x = floor.getMinX(); x < floor.getMaxX(); ++x) {
            DecorationItem* r = furniture[n % furniture.size()];
            if (tryAt(r, x, y, 0, Rotation0)) ++n;
        }
    }
    // Small items on every support that takes them, then on the floor.
    for (DecorationSprite* support : room->getObjectSprites()) {
        if (!support->canPlaceOnTop()) continue;
        engine::Vec2 o = support->getObjectTileOrigin();
        tryAt(smalls[n++ % smalls.size()], o.x, o.y, support->getObjectZHeight(), Rotation0);
    }
    for (float v = 2; v <= 6; ++v) {
        for (float u = 0; u < floor.size.width; ++u) {
            DecorationItem* r = walls[n % walls.size()];
            // Left wall: x = v (height), y = u + v; right wall: x = u + v, y = v.
            if (tryAt(r, floor.getMinX() - 6 + v, floor.getMinY() + u, 0, Rotation0)) ++n;
            if (tryAt(r, floor.getMinX() + u, floor.getMinY() - 6 + v, 0, Rotation90)) ++n;
        }
    }
    for (float y = floor.getMinY(); y < floor.getMaxY() && placed.size() < kItems; ++y) {
        for (float x = floor.getMinX(); x < floor.getMaxX(); ++x) tryAt(smalls[n++ % smalls.size()], x, y, 0, Rotation0);
    }
    room->resortSprites(room->defaultSortBase());
    return placed;
}

struct Stage {
    Stage()
    {
        if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("bench", 0, 0, 1136, 640, SDL_WINDOW_HIDDEN | engine::SdlRenderer::windowFlags());
        renderer = engine::SdlRenderer::create(window);
        host::setServices(&host);
        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content"});
        files->setWritablePath(std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/lumicot-bench-room/");
        ResTable::getInstance()->init();
        auto* director = engine::Director::getInstance();
        director->setRenderer(renderer.get());
        scene = engine::Scene::create();
        room = IsometricScene::create({2000, 1000});
        room->setScale(0.56f);
        room->setPosition(568 - 1000, 320 - 500);
        scene->addChild(room.get());
        director->runWithScene(scene.get());
        director->mainLoop(1.0f / 60);
        // Refused tries are part of filling the room, not news.
        engine::setLogSink([](const std::string&) {});
        items = furnish(room.get());
        engine::setLogSink(nullptr);
        if (items.size() != kItems) {
            std::fprintf(stderr, "bench_room: the room holds %zu items, not %zu\n", items.size(), kItems);
            std::exit(1);
        }
        director->mainLoop(1.0f / 60);
        // The raw frame: the engine's quads of one frame.
        director->setRenderer(&recorder);
        director->mainLoop(1.0f / 60);
        director->setRenderer(renderer.get());
    }
    SDL_Window* window = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer;
    VersionedHost host;
    engine::RefPtr<engine::Scene> scene;
    engine::RefPtr<IsometricScene> room;
    RoomItemList items;
    FrameRecorder recorder;
};

Stage& stage()
{
    static Stage s;
    return s;
}

void BM_RoomFrameEngine(benchmark::State& state)
{
    Stage& s = stage();
    auto* director = engine::Director::getInstance();
    for (auto _ : state) {
        director->mainLoop(1.0f / 60);
        finishFrame(*s.renderer);
    }
    state.counters["quads"] = double(s.recorder.quads.size());
    state.counters["draw_calls"] = s.renderer->getDrawCallCount();
    state.SetLabel(s.renderer->getBackendName());
}
BENCHMARK(BM_RoomFrameEngine)->Unit(benchmark::kMillisecond);

// The same quads with the same textures in the same order, one SDL_RenderGeometry per run of
// quads sharing a texture.
void BM_RoomFrameRawSdl(benchmark::State& state)
{
    Stage& s = stage();
    const std::vector<bench::QuadRun> runs = bench::quadRuns(s.recorder, *s.renderer);
    for (auto _ : state) drawQuadRuns(runs, *s.renderer);
    state.counters["quads"] = double(s.recorder.quads.size());
    state.counters["draw_calls"] = double(runs.size());
    state.SetLabel(s.renderer->getBackendName());
}
BENCHMARK(BM_RoomFrameRawSdl)->Unit(benchmark::kMillisecond);

// One sprite moved by one tile (and back on the next step), then the room re-sorted.
void BM_ResortAfterOneMove(benchmark::State& state)
{
    Stage& s = stage();
    std::vector<DecorationSprite*> sprites = s.room->getObjectSprites();
    DecorationSprite* moved = nullptr;
    for (DecorationSprite* sprite : sprites) {
        if (sprite->getDecoPosition() == DecorationItem::DecoPositionFloor && sprite->getObjectOriginZ() <= 0 &&
            sprite->getTopSprites().empty() && !sprite->isFlat()) {
            moved = sprite;
        }
    }
    engine::Vec2 origin = moved->getObjectTileOrigin();
    int step = 0;
    for (auto _ : state) {
        moved->IsometricObject3D::setObjectTileOrigin(origin + engine::Vec2(float(step++ % 2), 0));
        s.room->resortSprites(s.room->defaultSortBase());
    }
    moved->IsometricObject3D::setObjectTileOrigin(origin);
    s.room->resortSprites(s.room->defaultSortBase());
}
BENCHMARK(BM_ResortAfterOneMove)->Unit(benchmark::kMicrosecond);

// The same room sorted from scratch: every box through the sort, every order applied.
void BM_SortFromScratch(benchmark::State& state)
{
    Stage& s = stage();
    std::vector<DecorationSprite*> sprites = s.room->getObjectSprites();
    DecorationSprite* moved = nullptr;
    for (DecorationSprite* sprite : sprites) {
        if (sprite->getDecoPosition() == DecorationItem::DecoPositionFloor && sprite->getObjectOriginZ() <= 0 &&
            sprite->getTopSprites().empty() && !sprite->isFlat()) {
            moved = sprite;
        }
    }
    engine::Vec2 origin = moved->getObjectTileOrigin();
    int step = 0;
    engine::Node* layer = s.room->getObjectsLayer();
    for (auto _ : state) {
        moved->IsometricObject3D::setObjectTileOrigin(origin + engine::Vec2(float(step++ % 2), 0));
        std::vector<ZOrderSort::Object*> input, output;
        for (engine::Node* child : layer->getChildren()) {
            if (auto* sprite = dynamic_cast<DecorationSprite*>(child)) input.push_back(sprite);
        }
        ZOrderSort::orderRects(input, output);
        int z = s.room->defaultSortBase();
        for (ZOrderSort::Object* o : output) layer->reorderChild(dynamic_cast<engine::Node*>(o), z++);
    }
    moved->IsometricObject3D::setObjectTileOrigin(origin);
    s.room->resortSprites(s.room->defaultSortBase());
}
BENCHMARK(BM_SortFromScratch)->Unit(benchmark::kMicrosecond);

// Prints each figure's ratio to its peer after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                cpu_[run.benchmark_name()] = run.GetAdjustedCPUTime();
                wall_[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto ratio = [&](const char* a, const char* b, std::map<std::string, double>& times) {
            return times.count(a) && times.count(b) && times[b] > 0 ? times[a] / times[b] : 0.0;
        };
        std::printf("bench_room on %s: engine / raw SDL frame, main-thread CPU %.2fx (target <= 1.5x, goal <= 1.2x), wall %.2fx\n",
                    stage().renderer->getBackendName().c_str(), ratio("BM_RoomFrameEngine", "BM_RoomFrameRawSdl", cpu_),
                    ratio("BM_RoomFrameEngine", "BM_RoomFrameRawSdl", wall_));
        std::printf("bench_room: re-sort after one move / sort from scratch, CPU %.2fx (must not exceed 1)\n",
                    ratio("BM_ResortAfterOneMove", "BM_SortFromScratch", cpu_));
    }

private:
    std::map<std::string, double> cpu_, wall_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
