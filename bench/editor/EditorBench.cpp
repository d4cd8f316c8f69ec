// The decoration editor over the furnished room of 150 items, a 2 × 2 table selected: one drag
// step (the room's drag forwarding, the editor's handles, the re-sort of a drop) against sorting
// the room from scratch, and one drag frame against a raw SDL loop drawing the same quads.
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/editors/CircleMenu.h"
#include "game/editors/DecoScene.h"
#include "game/room/ColorTileSprite.h"
#include "game/room/DecorationManager.h"
#include "game/room/IsometricScene.h"
#include "game/room/TileMapUtility.h"
#include "game/scenes/IndexGuideLayer.h"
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
#include <string>
#include <vector>

namespace {

using bench::FrameRecorder;

// New enough for every record of the catalogue: the editor loads the room through the version
// check, which would leave out what the builder placed for a newer game.
class VersionedHost : public FakeHostServices {
public:
    int getAppVersionCode() override { return 100000; }
};

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "bench_editor: %s\n", why.c_str());
    std::exit(1);
}

// One-tile finger movements (map points) walking the table to the far side of the floor along x
// and back, then along y and back: over rugs, furniture and supports on the way.
std::vector<engine::Vec2> walk(IsometricScene* room, DecorationSprite* table)
{
    const engine::Size& tile = room->getTileSize();
    const engine::Vec2 alongX{tile.width / 2, -tile.height / 2}, alongY{-tile.width / 2, -tile.height / 2};
    const engine::Rect floor = room->getFloorZone();
    const engine::Rect footprint = table->getObjectTileRect();
    int stepsX = int(floor.getMaxX() - footprint.getMaxX());
    int stepsY = int(floor.getMaxY() - footprint.getMaxY());
    if (stepsX < 4 || stepsY < 4) fail("the table stands too near the far walls for a walk");
    std::vector<engine::Vec2> path;
    for (int i = 0; i < stepsX; ++i) path.push_back(alongX);
    for (int i = 0; i < stepsX; ++i) path.push_back(alongX * -1);
    for (int i = 0; i < stepsY; ++i) path.push_back(alongY);
    for (int i = 0; i < stepsY; ++i) path.push_back(alongY * -1);
    return path;
}

struct Stage : bench::BenchWindow {
    Stage()
    {
        host::setServices(&host);
        bench::loadContent("lumicot-bench-editor");
        CharacterManager* characters = CharacterManager::getInstance();
        characters->setVisitorMode(false);
        characters->setOwnUserId(7);
        characters->setDecorationEditorCategory(DecoScene::kRecommendedCategory);
        IndexGuideLayer::setPlayed(IndexGuideLayer::IndexDecoAddLayer);

        auto* director = engine::Director::getInstance();
        director->setRenderer(renderer.get());
        base = engine::Scene::create();
        director->runWithScene(base.get());
        director->mainLoop(1.0f / 60);

        // The room of the room bench, built on a scratch room scene and handed to the editor
        // as the room content.
        {
            engine::RefPtr<engine::Scene> holder = engine::Scene::create();
            engine::RefPtr<IsometricScene> scratch = IsometricScene::create({2000, 1000});
            holder->addChild(scratch.get());
            engine::setLogSink([](const std::string&) {}); // refused tries are part of filling it
            items = bench::furnish(scratch.get());
            engine::setLogSink(nullptr);
        }
        if (items.size() != bench::kFurnishedItems)
            fail("the room holds " + std::to_string(items.size()) + " items, not 150");
        DecorationManager::getInstance()->setRoomItems(items);

        engine::Scene* scene = DecoScene::createScene(false);
        if (!scene) fail("the editor could not be built");
        director->pushScene(scene);
        for (int i = 0; i < 3; ++i) director->mainLoop(1.0f / 60);
        editor = DecoScene::fromScene(scene);
        room = editor->getIsometricScene();
        if (room->getObjectSprites().size() != bench::kFurnishedItems)
            fail("the editor shows " + std::to_string(room->getObjectSprites().size()) + " items, not 150");

        // The table: a support standing on the floor, 2 × 2 where the catalogue has one, else the
        // largest footprint (the shipped catalogue's tables are at most 1 × 2); nearest the back
        // corner, so the walk is long.
        auto area = [](DecorationSprite* sprite) {
            const engine::Rect f = sprite->getObjectTileRect();
            return f.size.width == 2 && f.size.height == 2 ? 1000.0f : f.size.width * f.size.height;
        };
        auto corner = [](DecorationSprite* sprite) {
            return sprite->getObjectTileRect().getMinX() + sprite->getObjectTileRect().getMinY();
        };
        for (DecorationSprite* sprite : room->getObjectSprites()) {
            if (sprite->getDecoPosition() != DecorationItem::DecoPositionFloor || !sprite->canPlaceOnTop() ||
                sprite->getObjectOriginZ() > 0)
                continue;
            if (!table || area(sprite) > area(table) || (area(sprite) == area(table) && corner(sprite) < corner(table)))
                table = sprite;
        }
        if (!table) fail("the room holds no table");
        tableStart = table->getObjectTileRect().origin;
        path = walk(room, table);
        // The first programmatic step picks the table up: selection, grids, overlays and ring.
        table->moveOffset({0, 0});
        if (editor->getSelectedSprite() != table) fail("the table is not selected");
        countPlaces();
        step();
        director->mainLoop(1.0f / 60);
        if (!editor->getCircleMenu() || !editor->getCircleMenu()->isVisible() || !editor->getOriginOverlay() ||
            !editor->getOriginOverlay()->isVisible() || !editor->getCurrentOverlay() ||
            !editor->getCurrentOverlay()->isVisible())
            fail("the ring and both overlays are not shown while dragging");

        // The raw frame: the engine's quads of one drag frame.
        director->setRenderer(&recorder);
        step();
        director->mainLoop(1.0f / 60);
        director->setRenderer(renderer.get());
    }

    // The next one-tile finger movement of the walk, through the room's drag forwarding.
    void step()
    {
        table->moveOffset(path[next]);
        next = (next + 1) % path.size();
    }

    // Walks the path once beforehand to say what it crosses.
    void countPlaces()
    {
        const ZOrderSort::Rect start = table->getTouchStartTileRect();
        for (size_t i = 0; i < path.size(); ++i) {
            step();
            const ZOrderSort::Rect box = table->getObjectTileRect3D(table->getRotation());
            if (box.z > 0) ++raisedSteps;
            if (room->canMoveSprite(table, box, start)) ++freeSteps;
            else ++blockedSteps;
        }
    }

    VersionedHost host;
    engine::RefPtr<engine::Scene> base;
    RoomItemList items;
    DecoScene* editor = nullptr;
    IsometricScene* room = nullptr;
    DecorationSprite* table = nullptr;
    engine::Vec2 tableStart;
    std::vector<engine::Vec2> path;
    size_t next = 0;
    int freeSteps = 0, blockedSteps = 0, raisedSteps = 0;
    // How the drops' re-sorts came by their order.
    long replacedSteps = 0, rescannedSteps = 0, sortedSteps = 0, resortSteps = 0;
    FrameRecorder recorder;
};

Stage& stage()
{
    static Stage s;
    return s;
}

// One step of the walk as a finger gives it, and the re-sort a drop there makes.
void BM_DragStep(benchmark::State& state)
{
    Stage& s = stage();
    int replaced = 0, rescanned = 0, sorted = 0;
    for (auto _ : state) {
        s.step();
        s.room->resortSprites(s.room->defaultSortBase());
        const ZOrderSort::KeptOrder::Update how = s.room->getLastOrderUpdate();
        replaced += how == ZOrderSort::KeptOrder::Update::Replaced;
        rescanned += how == ZOrderSort::KeptOrder::Update::Rescanned;
        sorted += how == ZOrderSort::KeptOrder::Update::Sorted;
    }
    state.counters["path_steps"] = double(s.path.size());
    state.counters["replaced"] = benchmark::Counter(double(replaced), benchmark::Counter::kAvgIterations);
    state.counters["rescanned"] = benchmark::Counter(double(rescanned), benchmark::Counter::kAvgIterations);
    state.counters["sorted_anew"] = benchmark::Counter(double(sorted), benchmark::Counter::kAvgIterations);
    s.replacedSteps += replaced;
    s.rescannedSteps += rescanned;
    s.sortedSteps += sorted;
    s.resortSteps += int(state.iterations());
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

// The drag step without the drop's re-sort: where the step's time goes.
void BM_DragForwarding(benchmark::State& state)
{
    Stage& s = stage();
    for (auto _ : state) s.step();
}
BENCHMARK(BM_DragForwarding)->Unit(benchmark::kMicrosecond);

// The same room sorted from scratch while the table walks the same path.
void BM_FullResort(benchmark::State& state)
{
    Stage& s = stage();
    for (auto _ : state) {
        state.PauseTiming();
        s.step();
        state.ResumeTiming();
        bench::sortFromScratch(s.room);
    }
}
BENCHMARK(BM_FullResort)->Unit(benchmark::kMicrosecond);

// One editor frame while the table moves one step.
void BM_DragFrameEngine(benchmark::State& state)
{
    Stage& s = stage();
    bench::measureEngineFrames(state, *s.renderer, s.recorder, bench::DrawCalls::Shown, [&] { s.step(); });
}
BENCHMARK(BM_DragFrameEngine)->Unit(benchmark::kMillisecond);

// The quads of one drag frame, one SDL_RenderGeometry per run of quads sharing a texture.
void BM_DragFrameRawSdl(benchmark::State& state)
{
    Stage& s = stage();
    bench::measureRawSdlFrames(state, *s.renderer, s.recorder, bench::DrawCalls::Shown);
}
BENCHMARK(BM_DragFrameRawSdl)->Unit(benchmark::kMillisecond);

// Each figure beside its peer, and the ratio, after the table.
void printRatios(const bench::PeerTimes& t)
{
    Stage& s = stage();
    const engine::Rect f = s.table->getObjectTileRect();
    std::printf("bench_editor: table %d (%g x %g, %zu items on it), walk from (%g, %g)\n", s.table->getDecorationId(),
                f.size.width, f.size.height, s.table->getTopSprites().size(), s.tableStart.x, s.tableStart.y);
    std::printf("bench_editor: walk of %zu one-tile steps, %d free, %d blocked, %d on a support\n", s.path.size(),
                s.freeSteps, s.blockedSteps, s.raisedSteps);
    std::printf("bench_editor: drag step %.1f us, full re-sort %.1f us (CPU), drag step / full re-sort %.2fx "
                "(target <= 1, goal <= 0.25)\n",
                t.cpu("BM_DragStep"), t.cpu("BM_FullResort"), t.cpuRatio("BM_DragStep", "BM_FullResort"));
    std::printf("bench_editor: of the drag step, the forwarding and handles alone %.1f us, the drop's re-sort %.1f us\n",
                t.cpu("BM_DragForwarding"), t.cpu("BM_DragStep") - t.cpu("BM_DragForwarding"));
    if (s.resortSteps > 0)
        std::printf("bench_editor: of the drops' re-sorts, %.0f%% re-placed the moved boxes, %.0f%% scanned the kept pairs "
                    "again (a cycle through the table, or a place only a reordering gives), %.0f%% sorted anew\n",
                    100.0 * double(s.replacedSteps) / double(s.resortSteps),
                    100.0 * double(s.rescannedSteps) / double(s.resortSteps),
                    100.0 * double(s.sortedSteps) / double(s.resortSteps));
    std::printf("bench_editor on %s: drag frame %.2f ms / raw SDL %.2f ms, main-thread CPU %.2fx (target <= 1.5x, "
                "goal <= 1.2x), wall %.2fx; %zu quads\n",
                s.renderer->getBackendName().c_str(), t.cpu("BM_DragFrameEngine") / 1000, t.cpu("BM_DragFrameRawSdl") / 1000,
                t.cpuRatio("BM_DragFrameEngine", "BM_DragFrameRawSdl"), t.wallRatio("BM_DragFrameEngine", "BM_DragFrameRawSdl"),
                s.recorder.quads.size());
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithPeerTimes(argc, argv, printRatios);
}
