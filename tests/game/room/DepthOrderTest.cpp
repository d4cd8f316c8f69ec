// Drawing order of room boxes and the insertion of moving boxes.
#include "game/room/OrderRects.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ZOrderSort::Object;
using ZOrderSort::Rect;

// Builds objects from boxes and reports results as indices into that list.
class Boxes {
public:
    // Each box gets its own object on the heap, so the pointers from pick() stay good for as long
    // as this Boxes lives, whatever list they are moved around in.
    explicit Boxes(std::vector<Rect> rects)
    {
        for (const Rect& r : rects) objects_.push_back(std::make_unique<Object>(r));
    }
    std::vector<Object*> pick(const std::vector<int>& order) const
    {
        std::vector<Object*> out;
        for (int i : order) out.push_back(objects_[i].get());
        return out;
    }
    // Looks each pointer up by identity. An object listed twice gives its index twice, and a
    // pointer from elsewhere gives nothing, so a foreign entry shows up as a result that is too
    // short.
    std::vector<int> indices(const std::vector<Object*>& list) const
    {
        std::vector<int> out;
        for (Object* o : list) {
            for (std::size_t i = 0; i < objects_.size(); ++i) {
                if (objects_[i].get() == o) out.push_back(int(i));
            }
        }
        return out;
    }

private:
    std::vector<std::unique_ptr<Object>> objects_;
};

// With no input the sort returns false and leaves the entries already in the output as they were.
TEST(OrderRectsTest, EmptyInputLeavesOutputAlone)
{
    Object existing(0, 0, 0, 1, 1, 1);
    std::vector<Object*> output{&existing};
    EXPECT_FALSE(ZOrderSort::orderRects({}, output));
    EXPECT_EQ(output, std::vector<Object*>{&existing});
}

// A box reads x, y, z and then its extents xw, yl and zh, where a zh of 0 makes it flat. In the
// chain case three boxes stand side by side along x and come in as {2, 1, 0}. Box 2 has to wait
// for 1, and 1 for 0, so 0 is emitted first and the result is {0, 1, 2}.
TEST(OrderRectsTest, PairRulesDecideTheOrder)
{
    struct Case {
        const char* name;
        std::vector<Rect> boxes;
        // Both lists hold positions in boxes: input is the order handed to the sort, expected the
        // order it must give back.
        std::vector<int> input, expected;
    } cases[] = {
        {"a rug goes before a tall box wherever it lies",
         {{0, 0, 0, 1, 1, 1}, {5, 5, 0, 2, 2, 0}}, {0, 1}, {1, 0}},
        {"a rug goes before a tall box in front of it",
         {{6, 6, 0, 1, 1, 3}, {0, 0, 0, 2, 2, 0}}, {0, 1}, {1, 0}},
        {"a lamp on a table after the table (table first)",
         {{2, 2, 0, 2, 2, 1}, {2.5f, 2.5f, 1, 1, 1, 1}}, {0, 1}, {0, 1}},
        {"a lamp on a table after the table (lamp first)",
         {{2, 2, 0, 2, 2, 1}, {2.5f, 2.5f, 1, 1, 1, 1}}, {1, 0}, {0, 1}},
        {"a box further along x is drawn later",
         {{0, 0, 0, 1, 1, 1}, {2, 0, 0, 1, 1, 1}}, {0, 1}, {0, 1}},
        {"the same pair in the other input order",
         {{0, 0, 0, 1, 1, 1}, {2, 0, 0, 1, 1, 1}}, {1, 0}, {0, 1}},
        {"no constraint keeps input order",
         {{2, 0, 0, 1, 1, 1}, {0, 2, 0, 1, 1, 1}}, {0, 1}, {0, 1}},
        {"no constraint keeps input order, reversed",
         {{2, 0, 0, 1, 1, 1}, {0, 2, 0, 1, 1, 1}}, {1, 0}, {1, 0}},
        {"overlapping footprints: the later one first",
         {{0, 0, 0, 2, 2, 1}, {1, 1, 0, 2, 2, 1}}, {0, 1}, {1, 0}},
        {"a raised box not inside the lower one falls back to footprints",
         {{0, 0, 0, 1, 1, 1}, {0.5f, 0.5f, 1, 2, 2, 1}}, {0, 1}, {1, 0}},
        {"a chain against input order takes one scan per link",
         {{0, 0, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 1}, {2, 0, 0, 1, 1, 1}}, {2, 1, 0}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        Boxes boxes(c.boxes);
        // A fresh list for each case, because the sort adds to the end of whatever it is given.
        std::vector<Object*> output;
        ASSERT_TRUE(ZOrderSort::orderRects(boxes.pick(c.input), output)) << c.name;
        EXPECT_EQ(boxes.indices(output), c.expected) << c.name;
    }
}

TEST(OrderRectsTest, ACycleOfThreeIsStillEmittedWhole)
{
    // b before a (overlap), a before c (overlap), c before b (b's footprint reaches c's).
    Boxes boxes({{0, 1, 1, 2, 3, 1}, {1, 2, 0, 3, 1, 1}, {3, 2, 0, 2, 3, 1}});
    std::vector<Object*> output;
    ASSERT_TRUE(ZOrderSort::orderRects(boxes.pick({0, 1, 2}), output));
    // Whichever box goes first breaks one of the three rules, yet none may be dropped or repeated.
    // What comes out here is the input order.
    EXPECT_EQ(boxes.indices(output), (std::vector<int>{0, 1, 2}));
    // Output is appended to, never replaced.
    ASSERT_TRUE(ZOrderSort::orderRects(boxes.pick({2}), output));
    EXPECT_EQ(boxes.indices(output), (std::vector<int>{0, 1, 2, 2}));
}

// A mover without a relation to any box lands at the start of the list. In the rug case it has to
// follow the rug at position 0; box 1 has no relation to it, yet the mover ends up behind that one
// too, so the result is {0, 1, 2} and not {0, 2, 1}.
TEST(InsertMovingObjectsTest, MovingBoxesFindTheirPlaceInTheSortedList)
{
    struct Case {
        const char* name;
        std::vector<Rect> boxes;
        std::vector<int> sorted, extra, expected;
    } cases[] = {
        {"no relation to any furniture: at the front",
         {{0, 5, 0, 1, 1, 1}, {1, 6, 0, 1, 1, 1}, {5, 0, 0, 1, 1, 1}}, {0, 1}, {2}, {2, 0, 1}},
        {"into an empty list", {{3, 3, 0, 1, 1, 1}}, {}, {0}, {0}},
        {"after a rug, and after what follows once it is after",
         {{0, 0, 0, 3, 3, 0}, {5, 5, 0, 1, 1, 1}, {9, 0, 0, 1, 1, 1}}, {0, 1}, {2}, {0, 1, 2}},
        {"standing on a table: after the table, before a chair in front",
         {{2, 2, 0, 2, 2, 1}, {6, 6, 0, 1, 1, 1}, {2.5f, 2.5f, 1, 1, 1, 1}}, {0, 1}, {2}, {0, 2, 1}},
        {"a flat mover goes before every tall box",
         {{0, 0, 0, 1, 1, 1}, {4, 4, 0, 1, 1, 1}, {5, 5, 0, 1, 1, 0}}, {0, 1}, {2}, {2, 0, 1}},
        {"a box in front of the furniture goes last",
         {{0, 0, 0, 1, 1, 1}, {1, 1, 0, 1, 1, 1}, {3, 3, 0, 1, 1, 1}}, {0, 1}, {2}, {0, 1, 2}},
        {"a second mover sees the first",
         {{3, 3, 0, 1, 1, 1}, {3.5f, 3.5f, 0, 1, 1, 1}}, {}, {0, 1}, {0, 1}},
        {"a mover below the floor under a box goes before it",
         {{0, 0, 0, 1, 1, 1}, {2, 2, 0, 1, 1, 1}, {1.5f, 1.5f, -1, 2, 2, 1}}, {0, 1}, {2}, {0, 2, 1}},
    };
    for (const Case& c : cases) {
        Boxes boxes(c.boxes);
        std::vector<Object*> list = boxes.pick(c.sorted);
        // The list is changed in place. Extras are placed one after another, so in the case with
        // two movers the second finds the first already in the list and goes behind it.
        ZOrderSort::insertMovingObjects(list, boxes.pick(c.extra));
        EXPECT_EQ(boxes.indices(list), c.expected) << c.name;
    }
}

} // namespace
