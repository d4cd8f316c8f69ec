// The kept furniture order against the literal sort, over room shapes and random moves, and the
// room scene's drawing order after drags.
#include "game/room/KeptOrder.h"

#include "bench/support/FurnishedRoom.h"
#include "engine/scene/Scene.h"
#include "tests/game/room/RoomSceneFixture.h"
#include "tests/support/geometry/ReferenceOrderRects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>

namespace roomtest {
namespace {

using ZOrderSort::KeptOrder;
using ZOrderSort::Object;
using ZOrderSort::Rect;

// A plain box that the test moves.
class Box : public Object {
public:
    explicit Box(const Rect& r) : Object(r) {}
    void set(const Rect& r) { box() = r; }
};

// Every pair of the input that the rule orders (the earlier of the two taken from the input) is
// in that order in `order`, which holds each input object once.
::testing::AssertionResult keepsEveryPair(const std::vector<Object*>& input, const std::vector<Object*>& order)
{
    if (order.size() != input.size()) return ::testing::AssertionFailure() << "not every box is in the order";
    std::map<const Object*, size_t> at;
    for (size_t k = 0; k < order.size(); ++k) at[order[k]] = k;
    if (at.size() != input.size()) return ::testing::AssertionFailure() << "a box is in the order twice";
    for (size_t i = 0; i < input.size(); ++i) {
        if (!at.count(input[i])) return ::testing::AssertionFailure() << "box " << i << " is missing";
        for (size_t j = i + 1; j < input.size(); ++j) {
            int r = reference::pairRule(input[i]->getRect(), input[j]->getRect());
            bool iFirst = at[input[i]] < at[input[j]];
            if ((r > 0 && !iFirst) || (r < 0 && iFirst)) {
                return ::testing::AssertionFailure() << "pair " << input[i]->toString() << " / " << input[j]->toString()
                                                     << " (input " << i << ", " << j << ") is reversed";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// The boxes of a room and which of them stand on which (a support moves with what it carries).
struct RoomShape {
    std::vector<Rect> boxes;
    std::vector<int> standsOn; // index of the support, or -1
};

RoomShape shapeOf(const IsometricScene& scene)
{
    RoomShape shape;
    std::vector<DecorationSprite*> sprites = scene.getObjectSprites();
    for (DecorationSprite* s : sprites) {
        shape.boxes.push_back(s->getRect());
        shape.standsOn.push_back(-1);
    }
    for (size_t i = 0; i < sprites.size(); ++i) {
        for (const auto& top : sprites[i]->getTopSprites()) {
            for (size_t j = 0; j < sprites.size(); ++j) {
                if (sprites[j] == top.get()) shape.standsOn[j] = int(i);
            }
        }
    }
    return shape;
}

// Fixture furniture of every kind as the room takes it: stools, tables, long tables, rugs under
// and beside them, vases on supports and on the floor, pictures on both walls.
RoomShape fixtureRoom(IsometricScene& scene, unsigned seed, int tries)
{
    std::mt19937 random(seed);
    const int ids[] = {kStool, kTable, kLongTable, kRug, kVase, kTwoRotations, kCabinet, kPicture, kPicture};
    RoomItemList items;
    for (int i = 0; i < tries; ++i) {
        int id = ids[random() % 9];
        float z = id == kVase && random() % 2 ? 1.0f : 0.0f;
        DecorationRotation r = random() % 2 ? Rotation90 : Rotation0;
        items.push_back(item(id, float(2 + random() % 12), float(2 + random() % 12), z, r, i));
    }
    scene.reloadData(items);
    return shapeOf(scene);
}

// Boxes on a half-tile grid: overlaps, equal bases and cycles are common.
RoomShape halfTileBoxes(unsigned seed, int count)
{
    std::mt19937 random(seed);
    RoomShape shape;
    for (int i = 0; i < count; ++i) {
        int h = int(random() % 6) - 1;
        float zh = h < 0 ? ZOrderSort::kUnsetHeight : float(h) / 2;
        float z = random() % 3 == 0 ? float(random() % 4) / 2 : 0;
        shape.boxes.push_back({float(random() % 24) / 2, float(random() % 24) / 2, z, float(1 + random() % 6) / 2,
                               float(1 + random() % 6) / 2, zh});
        shape.standsOn.push_back(-1);
    }
    return shape;
}

// Random moves of one item (with what stands on it) through the kept order: each time the
// order equals the literal sort of the input, or keeps every pair the rule orders (the sort
// keeps them all whenever it can, so the two then differ only in pairs the rule leaves free).
// The next input is the order just given, as the scene's children are; sometimes the moved
// item comes last, as a drag puts it.
struct MoveCounts {
    int moves = 0, exact = 0, replaced = 0, rescanned = 0, sorted = 0;
    int cycles = 0; // moves after which the rule has no order keeping every pair
};

MoveCounts moveAtRandom(const RoomShape& shape, unsigned seed, int moves, bool onGrid)
{
    std::mt19937 random(seed);
    std::vector<std::unique_ptr<Box>> boxes;
    for (const Rect& r : shape.boxes) boxes.push_back(std::make_unique<Box>(r));
    std::vector<Object*> input;
    for (auto& b : boxes) input.push_back(b.get());
    KeptOrder kept;
    MoveCounts counts;
    auto orderOf = [&](const std::vector<int>& positions) {
        std::vector<Object*> order;
        for (int p : positions) order.push_back(input[p]);
        return order;
    };
    input = orderOf(kept.update(input));
    std::vector<size_t> moving;
    std::vector<Rect> start;
    for (int step = 0; step < moves; ++step) {
        // A drag: a few steps away from where the item stood, over other items too, then back
        // there (a refused drop): one item at a time is out of its place, as in the editor.
        if (step % 4 == 0) {
            size_t pick = random() % boxes.size();
            int support = shape.standsOn[pick];
            if (support >= 0 && random() % 2) pick = size_t(support); // the support, carrying its load
            moving = {pick};
            for (size_t j = 0; j < boxes.size(); ++j) {
                if (shape.standsOn[j] == int(pick)) moving.push_back(j);
            }
            start.clear();
            for (size_t j : moving) start.push_back(boxes[j]->getRect());
        }
        const size_t pick = moving[0];
        const bool back = step % 4 == 3;
        float dx = float(int(random() % 7) - 3) / (onGrid ? 1 : 2);
        float dy = float(int(random() % 7) - 3) / (onGrid ? 1 : 2);
        bool turn = random() % 4 == 0;
        for (size_t k = 0; k < moving.size(); ++k) {
            Rect r = start[k];
            if (!back) {
                r.x += dx;
                r.y += dy;
                if (turn && k == 0) std::swap(r.xw, r.yl);
            }
            boxes[moving[k]]->set(r);
        }
        if (random() % 3 == 0) {
            for (size_t j : moving) {
                auto it = std::find(input.begin(), input.end(), boxes[j].get());
                input.erase(it);
                input.push_back(boxes[j].get());
            }
        }
        std::vector<Object*> full;
        reference::orderRects(input, full);
        std::vector<Object*> order = orderOf(kept.update(input));
        // With no box changed the last order stands as it was, whatever the input order.
        if (kept.lastUpdate() == KeptOrder::Update::Kept) {
            input = order;
            continue;
        }
        ++counts.moves;
        counts.exact += order == full;
        counts.replaced += kept.lastUpdate() == KeptOrder::Update::Replaced;
        counts.rescanned += kept.lastUpdate() == KeptOrder::Update::Rescanned;
        counts.sorted += kept.lastUpdate() == KeptOrder::Update::Sorted;
        counts.cycles += !keepsEveryPair(input, full);
        // A scan, over kept pairs or all of them, is the sort's own.
        if (kept.lastUpdate() != KeptOrder::Update::Replaced) {
            EXPECT_EQ(order, full) << "step " << step;
        }
        if (order != full) {
            EXPECT_TRUE(keepsEveryPair(input, order)) << "step " << step << ", moved " << boxes[pick]->toString();
            // Then the sort had an order keeping every pair to give, and gave one.
            EXPECT_TRUE(keepsEveryPair(input, full)) << "step " << step;
            if (::testing::Test::HasFailure()) return counts;
        }
        input = order;
    }
    // Nothing moved: the order is kept as it is.
    std::vector<Object*> again = orderOf(kept.update(input));
    EXPECT_EQ(kept.lastUpdate(), KeptOrder::Update::Kept);
    EXPECT_EQ(again, input);
    return counts;
}

class KeptOrderTest : public RoomSceneTest {};

TEST_F(KeptOrderTest, RandomMovesGiveTheSortsOrderOrOneKeepingEveryPair)
{
    struct Case {
        std::string name;
        std::function<RoomShape()> shape;
        bool onGrid;
        double replacedAtLeast; // share of the moves without a cycle re-placed without a sort
    };
    const std::vector<Case> cases = {
        {"sparse fixture room", [&] { return fixtureRoom(*scene, 3, 40); }, true, 0.9},
        {"dense fixture room", [&] { return fixtureRoom(*scene, 7, 300); }, true, 0.8},
        {"stacked fixture room", [&] { return fixtureRoom(*scene, 19, 600); }, true, 0.8},
        {"half-tile boxes", [] { return halfTileBoxes(5, 40); }, false, 0.0},
        {"many half-tile boxes", [] { return halfTileBoxes(9, 160); }, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomShape shape = c.shape();
        ASSERT_GT(shape.boxes.size(), 3u);
        MoveCounts counts = moveAtRandom(shape, 101, 300, c.onGrid);
        if (HasFailure()) return;
        std::printf("%s: %d moves, %d re-placed, %d rescanned, %d sorted anew, %d with a cycle, %d as the sort\n",
                    c.name.c_str(), counts.moves, counts.replaced, counts.rescanned, counts.sorted, counts.cycles,
                    counts.exact);
        EXPECT_GE(counts.replaced, int(c.replacedAtLeast * (counts.moves - counts.cycles)))
            << counts.replaced << " of " << counts.moves << " re-placed";
        EXPECT_GT(counts.exact, 0);
    }
}

TEST_F(KeptOrderTest, TheBenchRoomUnderRandomMoves)
{
    CatalogueOn real(std::string(LUMICOT_SOURCE_DIR) + "/content");
    engine::RefPtr<engine::Scene> holder = engine::Scene::create();
    engine::RefPtr<IsometricScene> room = IsometricScene::create({2000, 1000});
    ASSERT_TRUE(room);
    holder->addChild(room.get());
    engine::setLogSink([](const std::string&) {}); // refused tries are part of filling it
    RoomItemList items = bench::furnish(room.get());
    ASSERT_EQ(items.size(), bench::kFurnishedItems);
    RoomShape shape = shapeOf(*room);
    ASSERT_TRUE(std::any_of(shape.standsOn.begin(), shape.standsOn.end(), [](int s) { return s >= 0; }));
    for (unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        MoveCounts counts = moveAtRandom(shape, seed, 200, true);
        if (HasFailure()) return;
        std::printf("bench room: %d moves, %d re-placed, %d rescanned, %d sorted anew, %d with a cycle, %d as the sort\n",
                    counts.moves, counts.replaced, counts.rescanned, counts.sorted, counts.cycles, counts.exact);
        EXPECT_GE(counts.replaced, int(0.8 * (counts.moves - counts.cycles))) << counts.replaced << " of " << counts.moves << " re-placed";
    }
}

// What the sort reports beside its order: the positions, whether it kept every pair, and which
// boxes have a pair it broke or that the input order decides.
TEST_F(KeptOrderTest, SortFindingsTellWhatCanBeKept)
{
    for (unsigned seed = 0; seed < 200; ++seed) {
        RoomShape shape = halfTileBoxes(seed, 2 + int(seed % 40));
        std::vector<std::unique_ptr<Box>> boxes;
        std::vector<Object*> input;
        for (const Rect& r : shape.boxes) {
            boxes.push_back(std::make_unique<Box>(r));
            input.push_back(boxes.back().get());
        }
        std::vector<Object*> output;
        ZOrderSort::SortFindings findings;
        ASSERT_TRUE(ZOrderSort::orderRects(input, output, findings));
        ASSERT_EQ(findings.positions.size(), input.size());
        for (size_t k = 0; k < output.size(); ++k) ASSERT_EQ(output[k], input[findings.positions[k]]);
        EXPECT_EQ(findings.keepsEveryPair, bool(keepsEveryPair(input, output))) << seed;
        std::vector<uint8_t> expected(input.size(), 0);
        std::map<const Object*, size_t> at;
        for (size_t k = 0; k < output.size(); ++k) at[output[k]] = k;
        for (size_t i = 0; i < input.size(); ++i) {
            for (size_t j = i + 1; j < input.size(); ++j) {
                const Rect &a = input[i]->getRect(), &b = input[j]->getRect();
                int r = reference::pairRule(a, b);
                bool broken = (r > 0 && at[input[i]] > at[input[j]]) || (r < 0 && at[input[i]] < at[input[j]]);
                // The same rule with the two taken the other way round gives the other order.
                bool byInput = r != 0 && reference::pairRule(b, a) == r;
                EXPECT_EQ(ZOrderSort::pairOrder(a, b).byInputOrder, byInput) << seed;
                if (broken || byInput) expected[i] = expected[j] = 1;
            }
        }
        EXPECT_EQ(findings.unsettled, expected) << seed;
    }
}

// The room scene through drags: dragging puts a sprite wherever the finger is, over other
// furniture too; every re-sort gives the literal sort's order over the children as they stood
// before it, or one keeping every pair.
TEST_F(KeptOrderTest, TheScenesOrderAfterDragsKeepsEveryPair)
{
    fixtureRoom(*scene, 7, 300);
    DecorationSpriteDelegate outer;
    scene->enableTouchDecorationSprite(&outer, 0);
    std::mt19937 random(31);
    int replaced = 0;
    for (int step = 0; step < 150; ++step) {
        auto sprites = scene->getObjectSprites();
        DecorationSprite* s = sprites[random() % sprites.size()];
        s->resetMoveStatus();
        s->moveOffset({0, 0});
        const engine::Size& tile = scene->getTileSize();
        for (int k = 0; k < 3; ++k) {
            float along = float(int(random() % 5) - 2), across = float(int(random() % 5) - 2);
            s->moveOffset({(along - across) * tile.width / 2, -(along + across) * tile.height / 2});
            std::vector<DecorationSprite*> before = scene->getObjectSprites();
            std::vector<Object*> input(before.begin(), before.end()), full;
            scene->resortSprites(scene->defaultSortBase());
            replaced += scene->getLastOrderUpdate() == KeptOrder::Update::Replaced;
            reference::orderRects(input, full);
            std::vector<DecorationSprite*> after = scene->getObjectSprites();
            std::vector<Object*> order(after.begin(), after.end());
            // A scan, over kept pairs or all of them, is the sort's own (a kept order is the last one).
            const KeptOrder::Update how = scene->getLastOrderUpdate();
            if (how == KeptOrder::Update::Rescanned || how == KeptOrder::Update::Sorted) {
                ASSERT_EQ(order, full) << "step " << step;
            }
            if (order != full) {
                ASSERT_TRUE(keepsEveryPair(input, order)) << "step " << step;
                ASSERT_TRUE(keepsEveryPair(input, full)) << "step " << step;
            }
        }
        // Dropped where it is, or back where it came from.
        ZOrderSort::Rect from = s->getTouchStartTileRect();
        scene->moveSprite(s, s->getObjectTileRect3D(), from);
        s->resetMoveStatus();
        EXPECT_TRUE(gridsMatchSprites(*scene)) << "step " << step;
    }
    EXPECT_GT(replaced, 100);
}

} // namespace
} // namespace roomtest
