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
#include "bench/support/BenchWindow.h"
#include "bench/support/FurnishedRoom.h"
#include "bench/support/GameContent.h"
#include "bench/support/PeerTimes.h"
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

constexpr size_t kItems = bench::kFurnishedItems;

using bench::FrameRecorder;

class VersionedHost : public FakeHostServices {
public:
    int getAppVersionCode() override { return 100; }
};

struct Stage : bench::BenchWindow {
    Stage()
    {
        host::setServices(&host);
        bench::loadContent("lumicot-bench-room");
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
        items = bench::furnish(room.get());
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
    bench::measureEngineFrames(state, *s.renderer, s.recorder, bench::DrawCalls::Shown, [] {});
}
BENCHMARK(BM_RoomFrameEngine)->Unit(benchmark::kMillisecond);

// The same quads with the same textures in the same order, one SDL_RenderGeometry per run of
// quads sharing a texture.
void BM_RoomFrameRawSdl(benchmark::State& state)
{
    Stage& s = stage();
    bench::measureRawSdlFrames(state, *s.renderer, s.recorder, bench::DrawCalls::Shown);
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
    for (auto _ : state) {
        moved->IsometricObject3D::setObjectTileOrigin(origin + engine::Vec2(float(step++ % 2), 0));
        bench::sortFromScratch(s.room.get());
    }
    moved->IsometricObject3D::setObjectTileOrigin(origin);
    s.room->resortSprites(s.room->defaultSortBase());
}
BENCHMARK(BM_SortFromScratch)->Unit(benchmark::kMicrosecond);

// Each figure's ratio to its peer, after the table.
void printRatios(const bench::PeerTimes& t)
{
    std::printf("bench_room on %s: engine / raw SDL frame, main-thread CPU %.2fx (target <= 1.5x, goal <= 1.2x), wall %.2fx\n",
                stage().renderer->getBackendName().c_str(), t.cpuRatio("BM_RoomFrameEngine", "BM_RoomFrameRawSdl"),
                t.wallRatio("BM_RoomFrameEngine", "BM_RoomFrameRawSdl"));
    std::printf("bench_room: re-sort after one move / sort from scratch, CPU %.2fx (must not exceed 1)\n",
                t.cpuRatio("BM_ResortAfterOneMove", "BM_SortFromScratch"));
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithPeerTimes(argc, argv, printRatios);
}
