// The fast depth sort against the literal node-and-scan version on random rooms.
#include "game/room/OrderRects.h"

#include "tests/support/geometry/ReferenceOrderRects.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

using ZOrderSort::Object;

// Coordinates on a half-tile grid so that touching edges, equal bases and cycles are common.
std::vector<std::unique_ptr<Object>> randomRoom(std::mt19937& rng, int count, int roomSize)
{
    std::uniform_int_distribution<int> cell(0, roomSize * 2);
    std::uniform_int_distribution<int> extent(1, 6);
    std::uniform_int_distribution<int> height(-1, 4);
    std::uniform_int_distribution<int> base(-1, 3);
    std::vector<std::unique_ptr<Object>> boxes;
    for (int i = 0; i < count; ++i) {
        int h = height(rng);
        float zh = h < 0 ? ZOrderSort::kUnsetHeight : float(h) / 2; // some flat, some unset
        // The base is drawn twice. A first draw below 1 puts the box on the floor; otherwise a
        // fresh draw sets the height, so z is 0 or anything from −0.5 to 1.5 in half steps.
        float z = base(rng) < 1 ? 0 : float(base(rng)) / 2;
        // C++ leaves the evaluation order of these arguments open, so the same seed may build
        // other rooms with another compiler. Both sorts still get the same room.
        boxes.push_back(std::make_unique<Object>(float(cell(rng)) / 2, float(cell(rng)) / 2, z,
                                                 float(extent(rng)) / 2, float(extent(rng)) / 2, zh));
    }
    return boxes;
}

TEST(DepthOrderEquivalenceTest, SameOrderAsTheLiteralSortOnRandomRooms)
{
    std::mt19937 rng(4321);
    int rooms = 0;
    for (int round = 0; round < 3000; ++round) {
        int count = std::uniform_int_distribution<int>(1, round < 2500 ? 24 : 160)(rng);
        // Every third room is only 3 tiles wide, which crowds the boxes into heavy overlap; the
        // others spread over 12 tiles.
        auto boxes = randomRoom(rng, count, round % 3 == 0 ? 3 : 12);
        std::vector<Object*> input;
        for (auto& b : boxes) input.push_back(b.get());
        std::vector<Object*> fast, literal;
        ASSERT_TRUE(ZOrderSort::orderRects(input, fast));
        ASSERT_TRUE(reference::orderRects(input, literal));
        // Pointers are compared, so two equal boxes in swapped places count as a difference.
        ASSERT_EQ(fast, literal) << "round " << round << ", " << count << " boxes";
        ++rooms;
    }
    EXPECT_EQ(rooms, 3000);
}

} // namespace
