// Relative placement by alignment code, nine-slice patches and character-wise text cuts.
#include "engine/ui/LayoutParameter.h"
#include "engine/ui/NineSliceGeometry.h"
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

namespace {

using namespace engine::ui;
using engine::Rect;
using engine::Size;
using engine::Vec2;

TEST(LayoutParameterTest, EveryCodePlacesTheBoundingBox)
{
    // Parent 200 × 100, child 20 × 10, anchor at the child's centre, margins 3/4/5/6 (l/t/r/b).
    const Margin m{3, 4, 5, 6};
    struct Case { int code; Vec2 expected; };
    const std::vector<Case> cases = {
        {1, {3 + 10, 100 - 4 - 5}},
        {2, {90 + 3 - 5 + 10, 100 - 4 - 5}},
        {3, {200 - 5 - 10, 100 - 4 - 5}},
        {4, {3 + 10, 45 + 6 - 4 + 5}}, // left edge, centred vertically
        {5, {90 + 3 - 5 + 10, 45 + 6 - 4 + 5}},
        {6, {200 - 5 - 10, 45 + 6 - 4 + 5}},
        {7, {3 + 10, 6 + 5}},
        {8, {90 + 3 - 5 + 10, 6 + 5}},
        {9, {200 - 5 - 10, 6 + 5}},
    };
    for (const Case& c : cases) {
        LayoutParameter p(static_cast<Align>(c.code), m);
        EXPECT_EQ(p.positionFor({200, 100}, {20, 10}, {0.5f, 0.5f}), c.expected) << "code " << c.code;
    }
    // The anchor does not move the box: bottom-left anchored child lands at the box corner.
    EXPECT_EQ(LayoutParameter(Align::TopLeft, {80, 2, 0, 0}).positionFor({324, 120}, {46, 46}, {0, 0}),
              Vec2(80, 120 - 2 - 46));
    EXPECT_FALSE(LayoutParameter().isAligned());
}

TEST(NineSliceGeometryTest, CornersKeepTheirSizeAndCentreStretches)
{
    auto patches = nineSlicePatches({30, 30}, Rect(10, 10, 10, 10), {100, 60});
    ASSERT_EQ(patches.size(), 9u);
    // Top-left patch: source (0, 0, 10, 10) at the top-left of the target.
    EXPECT_EQ(patches[0].source, Rect(0, 0, 10, 10));
    EXPECT_EQ(patches[0].destination, Rect(0, 50, 10, 10));
    // Centre patch stretches to 80 × 40.
    EXPECT_EQ(patches[4].source, Rect(10, 10, 10, 10));
    EXPECT_EQ(patches[4].destination, Rect(10, 10, 80, 40));
    // Bottom-right patch.
    EXPECT_EQ(patches[8].source, Rect(20, 20, 10, 10));
    EXPECT_EQ(patches[8].destination, Rect(90, 0, 10, 10));
}

TEST(NineSliceGeometryTest, SmallTargetsShrinkCornersAndEmptyPatchesDrop)
{
    auto tiny = nineSlicePatches({30, 30}, Rect(10, 10, 10, 10), {10, 10});
    float covered = 0;
    for (const auto& p : tiny) covered += p.destination.size.width * p.destination.size.height;
    EXPECT_FLOAT_EQ(covered, 100); // the four corners fill the target, no centre is left
    EXPECT_EQ(tiny.size(), 4u);
    // A 1 × 1 centre such as the toast's (68, 50, 1, 1): nine patches, fixed corners.
    auto toast = nineSlicePatches({137, 102}, Rect(68, 50, 1, 1), {300, 102});
    ASSERT_EQ(toast.size(), 9u);
    EXPECT_EQ(toast[0].destination.size, Size(68, 50));
    EXPECT_EQ(toast[8].destination.size, Size(68, 51));
}

TEST(Utf8Test, CountsCutsAndPopsWholeCharacters)
{
    const std::string mixed = "ab请输入c";
    EXPECT_EQ(utf8Length(mixed), 6u);
    EXPECT_EQ(utf8Prefix(mixed, 3), "ab请");
    EXPECT_EQ(utf8Prefix(mixed, 10), mixed);
    std::string s = mixed;
    utf8PopBack(s);
    utf8PopBack(s);
    EXPECT_EQ(s, "ab请输");
    std::string empty;
    utf8PopBack(empty);
    EXPECT_TRUE(empty.empty());
}

} // namespace

#include "engine/ui/ScrollMotion.h"

namespace {

using engine::ui::ScrollDirection;
using engine::ui::ScrollMotion;

ScrollMotion verticalList(bool bounce)
{
    ScrollMotion m;
    m.setDirection(ScrollDirection::Vertical);
    m.setBounce(bounce);
    m.setSizes({100, 100}, {100, 300});
    return m;
}

TEST(ScrollMotionTest, StartsAtTheTopAndClampsJumps)
{
    ScrollMotion m = verticalList(true);
    EXPECT_EQ(m.getOffset(), Vec2(0, -200)); // inner's top at the view's top
    m.jumpTo({50, 40});
    EXPECT_EQ(m.getOffset(), Vec2(0, 0)); // bottom reached; x never scrolls
    m.jumpTo({0, -1000});
    EXPECT_EQ(m.getOffset(), Vec2(0, -200));
}

TEST(ScrollMotionTest, DragPastTheEdgeBouncesBackOnlyWithBounce)
{
    ScrollMotion bouncy = verticalList(true);
    bouncy.beginDrag();
    bouncy.dragBy({0, -40}, 0.1f); // pulling the top further down
    EXPECT_EQ(bouncy.getOffset(), Vec2(0, -220)); // half the distance past the edge
    EXPECT_TRUE(bouncy.isOutOfRange());
    bouncy.endDrag();
    for (int i = 0; i < 30; ++i) bouncy.update(1 / 60.f);
    EXPECT_EQ(bouncy.getOffset(), Vec2(0, -200));

    ScrollMotion stiff = verticalList(false);
    stiff.beginDrag();
    stiff.dragBy({0, -40}, 0.1f);
    EXPECT_EQ(stiff.getOffset(), Vec2(0, -200));
    stiff.dragBy({0, 500}, 0.1f);
    EXPECT_EQ(stiff.getOffset(), Vec2(0, 0));
}

TEST(ScrollMotionTest, FlingGlidesAndStopsAtTheEdge)
{
    ScrollMotion m = verticalList(true);
    m.beginDrag();
    m.dragBy({0, 30}, 0.02f);
    m.dragBy({0, 30}, 0.02f);
    m.endDrag();
    EXPECT_TRUE(m.isMoving());
    Vec2 released = m.getOffset();
    for (int i = 0; i < 240; ++i) m.update(1 / 60.f);
    EXPECT_FALSE(m.isMoving());
    EXPECT_GT(m.getOffset().y, released.y);
    EXPECT_LE(m.getOffset().y, 0);
}

TEST(ScrollMotionTest, AnimatedScrollArrivesAtTheClampedTarget)
{
    ScrollMotion m;
    m.setDirection(ScrollDirection::Horizontal);
    m.setSizes({100, 50}, {400, 50});
    m.scrollTo({-1000, 0}, 0.5f);
    m.update(0.25f);
    EXPECT_LT(m.getOffset().x, 0);
    EXPECT_GT(m.getOffset().x, -300);
    m.update(0.3f);
    EXPECT_EQ(m.getOffset(), Vec2(-300, 0));
}

} // namespace
