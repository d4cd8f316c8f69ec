// The home room with 150 items and two walking avatars: one engine frame against a raw SDL
// loop drawing the same quads.
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/room/DecorationManager.h"
#include "game/room/IsometricScene.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/MyRoomScene.h"
#include "bench/support/BenchWindow.h"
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

// Times the home room, filled with 150 items and two characters, once through the engine's main
// loop and once as a raw SDL replay of one recorded frame. A single stage, built on first use,
// places the items in a scratch room, hands the list to the managers, opens the scene and records
// its quads. Both benchmarks then share that stage's renderer and recorder, and only the engine
// one keeps the player walking. The summary printed at the end divides the two CPU times, so it
// needs results from both.
constexpr size_t kItems = 150;
constexpr int64_t kOwnId = 7, kOwnerId = 8;

using bench::FrameRecorder;

class VersionedHost : public FakeHostServices {
public:
    int getAppVersionCode() override { return 100; }
};

// Fills a scratch room through the placement rules (floor items, then wall items) until it
// holds 150 items; the home room then shows the same list.
RoomItemList furnish()
{
    engine::RefPtr<IsometricScene> room = IsometricScene::create({2000, 1000});
    engine::RefPtr<engine::Scene> holder = engine::Scene::create();
    holder->addChild(room.get());
    std::vector<DecorationItem*> floorItems, wallItems;
    for (const auto& material : ResTable::getInstance()->getDecorationItems()) {
        auto* r = dynamic_cast<DecorationItem*>(material.get());
        if (!r || r->isSummaryOnly()) continue;
        // Floor items are kept only when they cover at most one tile: a 1 by 1 item passes, a 2 by
        // 1 item is dropped. That lets each one fit a single cell of the checkerboard used further
        // down.
        if (r->getTypeId() == DecorationItem::DecoPositionWall) wallItems.push_back(r);
        else if (r->getTypeId() == DecorationItem::DecoPositionFloor && r->getTileSize3D().xw * r->getTileSize3D().yl <= 1)
            floorItems.push_back(r);
    }
    RoomItemList placed;
    std::map<int, int> indexes;
    // The size test turns every later call into a quick return once 150 items are placed, so the
    // loops below need no exit of their own.
    auto tryAt = [&](DecorationItem* r, float x, float y, DecorationRotation rotation) {
        if (placed.size() >= kItems || !r->canRotateTo(rotation)) return;
        engine::RefPtr<RoomDecorationItem> item = RoomDecorationItem::create(r->getId(), indexes[r->getId()], rotation, {x, y, 0});
        if (!room->addSprite(item)) return;
        // The index counts up only after a successful placement, so a refused try leaves no gap:
        // the first placed copy of an item gets 0, the second gets 1.
        ++indexes[r->getId()];
        placed.push_back(item);
    };
    const engine::Rect floor = room->getFloorZone();
    size_t n = 0;
    for (float v = 2; v <= 6; ++v) {
        for (float u = 0; u < floor.size.width; ++u) {
            // The counter advances on refused tries too, so the next spot is offered a different
            // item. The modulo needs a list with at least one entry. With v from 2 to 6, the
            // offset from the floor's edge runs from -4 to 0.
            tryAt(wallItems[n++ % wallItems.size()], floor.getMinX() - 6 + v, floor.getMinY() + u, Rotation0);
            tryAt(wallItems[n++ % wallItems.size()], floor.getMinX() + u, floor.getMinY() - 6 + v, Rotation90);
        }
    }
    // Every other floor tile, leaving lanes for the avatars, then more where still needed.
    for (int pass = 0; pass < 2; ++pass) {
        for (float y = floor.getMinY(); y < floor.getMaxY(); ++y) {
            for (float x = floor.getMinX(); x < floor.getMaxX(); ++x) {
                // The first pass takes tiles whose x + y is even but leaves out rows 2, 6, 10 and
                // so on. Tile (4, 2) is therefore skipped at first and tried only in the second
                // pass, if the room is still short of items.
                if ((int(x) + int(y)) % 2 == 0 && (pass == 1 || int(y) % 4 != 2)) {
                    tryAt(floorItems[n++ % floorItems.size()], x, y, Rotation0);
                }
            }
        }
    }
    return placed;
}

KessaHouse::Protocol_RoleInfo role(int64_t uid)
{
    KessaHouse::Protocol_RoleInfo record;
    record.uid = uid;
    record.gender = 1;
    record.nickname = "bench";
    return record;
}

struct Stage : bench::BenchWindow {
    Stage()
    {
        host::setServices(&host);
        bench::loadContent("lumicot-bench-home");
        auto* director = engine::Director::getInstance();
        director->setRenderer(renderer.get());
        engine::setLogSink([](const std::string&) {});
        RoomItemList items = furnish();
        DecorationManager::getInstance()->setRoomItems(items);
        // The count is read back from the manager, so the check below covers what it actually
        // holds and not just what was placed.
        itemCount = DecorationManager::getInstance()->getRoomItems().size();
        CharacterManager* characters = CharacterManager::getInstance();
        characters->setOwnUserId(kOwnId);
        characters->addCharacterModel(role(kOwnId));
        characters->addCharacterModel(role(kOwnerId));
        FriendManager::getInstance()->setRoomOwnerID(kOwnerId); // visiting: the owner walks too
        scene = MyRoomScene::createScene();
        director->runWithScene(scene.get());
        for (int i = 0; i < 3; ++i) director->mainLoop(1.0f / 60);
        // The created scene is a parent whose child is the room scene itself. The plain pointer
        // kept here relies on the scene reference held by the stage.
        for (engine::Node* child : scene->getChildren()) {
            if (auto* r = dynamic_cast<MyRoomScene*>(child)) home = r;
        }
        engine::setLogSink(nullptr);
        if (itemCount != kItems || !home || !home->getPlayer() || !home->getOwner()) {
            std::fprintf(stderr, "bench_home_room: %zu items, player %d, owner %d\n", itemCount,
                         home && home->getPlayer(), home && home->getOwner());
            std::exit(1);
        }
        // The recorder replaces the real renderer for exactly one frame to receive its quads, and
        // the real one must be put back before anything is timed.
        director->setRenderer(&recorder);
        director->mainLoop(1.0f / 60);
        director->setRenderer(renderer.get());
    }
    // Keeps the player walking between two far tiles; the owner walks on its own.
    void keepWalking()
    {
        Character* player = home->getPlayer();
        // A new walk starts only once the previous action has ended. The flag flips before it is
        // used, so the first target is (20, 20), the next (12, 22), and so on in turn.
        if (player->isActionRunning()) return;
        CharacterRoomActions* actions = home->getRoomActions();
        toFar = !toFar;
        actions->walkPlayerTo(actions->pointOfTile(toFar ? engine::Vec2(20, 20) : engine::Vec2(12, 22)));
    }
    VersionedHost host;
    engine::RefPtr<engine::Scene> scene;
    MyRoomScene* home = nullptr;
    size_t itemCount = 0;
    bool toFar = false;
    FrameRecorder recorder;
};

Stage& stage()
{
    // Built on the first call and kept until the program ends, so the costly setup happens once,
    // whichever caller comes first.
    static Stage s;
    return s;
}

void BM_HomeRoomFrameEngine(benchmark::State& state)
{
    Stage& s = stage();
    bench::measureEngineFrames(state, *s.renderer, s.recorder, bench::DrawCalls::Hidden, [&] { s.keepWalking(); });
}
BENCHMARK(BM_HomeRoomFrameEngine)->Unit(benchmark::kMillisecond);

// The quads of one home-room frame, one SDL_RenderGeometry per run of quads sharing a texture.
void BM_HomeRoomFrameRawSdl(benchmark::State& state)
{
    Stage& s = stage();
    bench::measureRawSdlFrames(state, *s.renderer, s.recorder, bench::DrawCalls::Hidden);
}
BENCHMARK(BM_HomeRoomFrameRawSdl)->Unit(benchmark::kMillisecond);

// The engine frame's ratio to its raw peer, after the table.
void printRatios(const bench::PeerTimes& t)
{
    std::printf("bench_home_room on %s: home room (150 items, 2 walking avatars) / raw SDL frame, CPU %.2fx\n",
                stage().renderer->getBackendName().c_str(), t.cpuRatio("BM_HomeRoomFrameEngine", "BM_HomeRoomFrameRawSdl"));
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithPeerTimes(argc, argv, printRatios);
}
