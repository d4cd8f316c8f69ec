// The box of a room object follows every setter, rotation and map query.
#include "game/room/IsometricObject3D.h"
#include "game/room/TileMapUtility.h"

#include <gtest/gtest.h>

namespace {

using ZOrderSort::kUnsetHeight;

TEST(IsometricObject3DTest, DefaultsAndTextualForm)
{
    IsometricObject3D object;
    EXPECT_EQ(object.getRotation(), Rotation0);
    EXPECT_EQ(object.getRect(), (ZOrderSort::Rect{0, 0, 0, 1, 1, kUnsetHeight}));
    // An unset height is an ordinary very large number, 2 to the power of 32, and is printed as
    // such.
    EXPECT_EQ(object.toString(), "<x: 0.0, y: 0.0, z: 0.0, xw: 1.0, yl: 1.0, zh: 4294967296.0>");
    ZOrderSort::Object plain(1.25f, -2, 0.5f, 3, 4, 0);
    // 1.25 is exact in binary, halfway between 1.2 and 1.3, and formatting to one decimal goes to
    // the even digit, hence 1.2.
    EXPECT_EQ(plain.toString(), "<x: 1.2, y: -2.0, z: 0.5, xw: 3.0, yl: 4.0, zh: 0.0>");
}

// The steps run one after another on the same object, so their order is part of the test. "origin
// keeps z" expects the 1.5 set by the step before it, and a new step in the middle changes the
// boxes expected after it.
TEST(IsometricObject3DTest, EverySetterKeepsTheBoxInStep)
{
    IsometricObject3D o;
    struct Step {
        const char* name;
        void (*apply)(IsometricObject3D&);
        ZOrderSort::Rect box;
    } steps[] = {
        {"origin with z", [](IsometricObject3D& s) { s.setObjectTileOrigin({2, 3}, 1.5f); },
         {2, 3, 1.5f, 1, 1, kUnsetHeight}},
        {"origin keeps z", [](IsometricObject3D& s) { s.setObjectTileOrigin({4, 5}); },
         {4, 5, 1.5f, 1, 1, kUnsetHeight}},
        {"size with height", [](IsometricObject3D& s) { s.setObjectTileSize({2, 3}, 4); },
         {4, 5, 1.5f, 2, 3, 4}},
        {"size keeps height", [](IsometricObject3D& s) { s.setObjectTileSize({1, 2}); },
         {4, 5, 1.5f, 1, 2, 4}},
        {"origin 3D", [](IsometricObject3D& s) { s.setObjectTileOrigin3D(6, 7, 0); },
         {6, 7, 0, 1, 2, 4}},
        {"rect keeps z and height", [](IsometricObject3D& s) { s.setObjectTileRect({1, 1, 3, 2}); },
         {1, 1, 0, 3, 2, 4}},
        {"rect with z and height", [](IsometricObject3D& s) { s.setObjectTileRect({0, 2, 1, 1}, 2, 0); },
         {0, 2, 2, 1, 1, 0}},
        {"box", [](IsometricObject3D& s) { s.setObjectTileRect3D({5, 4, 3, 2, 1, 6}); },
         {5, 4, 3, 2, 1, 6}},
    };
    for (const Step& step : steps) {
        step.apply(o);
        EXPECT_EQ(o.getRect(), step.box) << step.name;
        // Asking with RotationNone gives the box as it stands, without any swap.
        EXPECT_EQ(o.getObjectTileRect3D(RotationNone), step.box) << step.name;
        EXPECT_EQ(o.getObjectTileOrigin3D(), (ZOrderSort::Point3D{step.box.x, step.box.y, step.box.z}));
        EXPECT_EQ(o.getObjectOriginZ(), step.box.z);
        EXPECT_EQ(o.getObjectZHeight(), step.box.zh);
    }
}

TEST(IsometricObject3DTest, RotationsSwapTheFootprintOnlyWhenItChanges)
{
    IsometricObject3D o;
    o.setObjectTileRect({1, 1, 3, 2}, 0, 5);
    struct Case {
        DecorationRotation asked;
        engine::Size footprint;
    } asked[] = {
        {RotationNone, {3, 2}}, {Rotation0, {3, 2}}, {Rotation180, {3, 2}},
        {Rotation90, {2, 3}},   {Rotation270, {2, 3}},
    };
    // Asking for a rotation only reports what the footprint would be. The object itself stays at 3
    // × 2, as the first rotateTo() below confirms.
    for (const Case& c : asked) {
        EXPECT_EQ(o.getObjectTileRect(c.asked).size, c.footprint) << c.asked;
        EXPECT_EQ(o.getObjectTileRect3D(c.asked).xw, c.footprint.width) << c.asked;
    }
    o.rotateTo(Rotation180);
    EXPECT_EQ(o.getRect(), (ZOrderSort::Rect{1, 1, 0, 3, 2, 5}));
    // A quarter turn swaps 3 × 2 into 2 × 3, while origin, z and height stay. Going on from 90 to
    // 270 swaps nothing, since both have the same footprint.
    o.rotateTo(Rotation90);
    EXPECT_EQ(o.getRotation(), Rotation90);
    EXPECT_EQ(o.getRect(), (ZOrderSort::Rect{1, 1, 0, 2, 3, 5}));
    // The answer goes by the current rotation: the object now stands at 2 × 3, and asking for
    // Rotation0 swaps it back.
    EXPECT_EQ(o.getObjectTileRect(Rotation0).size, engine::Size(3, 2));
    o.rotateTo(Rotation270);
    EXPECT_EQ(o.getRect(), (ZOrderSort::Rect{1, 1, 0, 2, 3, 5}));
}

TEST(IsometricObject3DTest, PlaceOnTheMap)
{
    const engine::Size tile{64, 32}, map{10, 10};
    IsometricObject3D o;
    o.setObjectTileRect({3, 4, 2, 1}, 1, 2);
    // The order is x + y − (map width + map height) − 1, here 7 − 21 = −14. Neither the base of 1
    // nor the footprint shows up in it.
    EXPECT_EQ(o.getObjectZOrderOnMap(tile, map), 3 + 4 - 20 - 1);
    EXPECT_EQ(o.getObjectRectOnMap(tile, map),
              TileMapUtility::TileRect2ScreenBoundRect({3, 4, 1, 2, 1, 2}, tile, map));
    o.setObjectTileOrigin({0, 0});
    EXPECT_EQ(o.getObjectZOrderOnMap(tile, map), -21); // the smallest value on this map
}

} // namespace
