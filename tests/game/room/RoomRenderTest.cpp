// The real rooms drawn: the starter room and the four suits, each item's pixels, coverings,
// grid overlays, stacks, and the viewport frame.
#include "tests/game/room/RoomSceneFixture.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "game/room/DecorationSuit.h"
#include "game/room/ScrollMapScene.h"
#include "tests/support/DirectorScriptHost.h"
#include "tests/support/RenderHarness.h"

#include <filesystem>

using namespace roomtest;
using engine::Rect;
using engine::Vec2;

namespace {

// A copied picture of the screen, so frames from different moments can be compared. Rows are
// stored top first while at() counts y from the bottom: with 1136 × 640, at(0, 0) reads row 639,
// byte 2903616. Nothing checks the range, so callers must keep x and y inside the frame.
struct Frame {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    // RGBA at design point (x, y), bottom-left origin.
    const uint8_t* at(int x, int y) const { return &rgba[size_t(((height - 1 - y) * width + x) * 4)]; }
};

// The largest gap among red, green and blue; alpha is ignored. (10, 20, 30) against (12, 15, 30)
// gives 5.
int difference(const uint8_t* a, const uint8_t* b)
{
    int d = 0;
    for (int i = 0; i < 3; ++i) d = std::max(d, std::abs(int(a[i]) - int(b[i])));
    return d;
}

// Pixels that differ by more than `tolerance`, counted inside and outside `rect` (grown by one
// pixel for filtering).
std::pair<int, int> changedPixels(const Frame& a, const Frame& b, const Rect& rect, int tolerance = 2)
{
    // Both frames must have the same size, because the loops follow `a` and use the same
    // coordinates in `b`.
    int inside = 0, outside = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (difference(a.at(x, y), b.at(x, y)) <= tolerance) continue;
            // The grown edges are inclusive. An all-zero rect therefore still takes in the four
            // pixels at (0..1, 0..1), which is why whole-frame checks either add both counts or
            // ask only for a large outside count.
            bool in = x >= rect.getMinX() - 1 && x <= rect.getMaxX() + 1 && y >= rect.getMinY() - 1 &&
                      y <= rect.getMaxY() + 1;
            ++(in ? inside : outside);
        }
    }
    return {inside, outside};
}

// The real catalogue, one room scaled to fit the window, and helpers that draw, copy and compare
// frames. Tests load a list with reloadData, then draw. Sprites belong to one load, so they are
// looked up again through their room item after the next one.
class RoomRenderTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        catalogue_ = std::make_unique<CatalogueOn>(std::string(LUMICOT_SOURCE_DIR) + "/content");
        // The sink is in place before the room is created, so whatever is logged during creation
        // is collected too.
        engine::setLogSink([this](const std::string& line) { logged.push_back(line); });
        root = engine::Scene::create();
        room = IsometricScene::create({2000, 1000});
        ASSERT_TRUE(room);
        // The whole 2000 × 1000 room scaled about its centre into the 1136 × 640 window.
        room->setScale(0.56f);
        // Scaling about the centre leaves the room's point (1000, 500) where it is, so the offset
        // is worked out from the unscaled half size and puts that point at (568, 320).
        room->setPosition(568 - 1000, 320 - 500);
        root->addChild(room.get());
        engine::Director::getInstance()->runWithScene(root.get());
        outputDir = std::string(LUMICOT_BINARY_DIR) + "/test-output/room/";
        std::filesystem::create_directories(outputDir);
    }
    void TearDown() override
    {
        // The sink captures this fixture and writes to `logged`, so it is removed before anything
        // is taken down. The scenes go next, and the catalogue goes last because its destructor
        // destroys the table that the items were looked up in.
        engine::setLogSink(nullptr);
        room = nullptr;
        root = nullptr;
        RenderTest::TearDown();
        catalogue_.reset();
    }
    Frame draw()
    {
        // Renders whatever `root` holds at the time. A test that switches scenes must assign
        // `root` as well, or the old scene would be drawn.
        showFrame(root.get());
        const engine::Image& image = harness.readBack();
        Frame frame;
        frame.width = image.getWidth();
        frame.height = image.getHeight();
        // The pixels are copied out so that a frame stays usable after later draws; four bytes per
        // pixel are assumed.
        frame.rgba.assign(image.getData(), image.getData() + size_t(frame.width * frame.height * 4));
        return frame;
    }
    void save(const std::string& name)
    {
        // Draws afresh, so the picture shows the current state and not the last compared frame.
        // The backend's name goes into the file name to keep pictures from different backends
        // apart.
        showFrame(root.get());
        EXPECT_TRUE(harness.renderer().saveScreenshot(outputDir + name + "-" + harness.renderer().getBackendName() + ".png"));
    }
    static Rect worldRect(DecorationSprite* s)
    {
        // Built from two opposite corners. The minimum and the absolute difference keep it valid
        // for a mirrored sprite: corners at x = 300 and 220 give origin 220 and width 80.
        const auto& size = s->getContentSize();
        Vec2 a = s->convertToWorldSpace({0, 0}), b = s->convertToWorldSpace({size.width, size.height});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    }
    static bool isCovering(RoomDecorationItem* i)
    {
        // An item without a shop item is not a covering, so expectEverythingShown still expects a
        // sprite for it.
        DecorationItem* r = i->getShopItem();
        return r && (r->getTypeId() == DecorationItem::DecoPositionFloorCovering ||
                     r->getTypeId() == DecorationItem::DecoPositionWallCovering);
    }
    void expectEverythingShown(const RoomItemList& items, const std::string& what)
    {
        // Coverings get no object sprite, so the count is taken over the other items.
        size_t objects = std::count_if(items.begin(), items.end(), [](const auto& i) { return !isCovering(i); });
        EXPECT_EQ(room->getObjectSprites().size(), objects) << what;
        EXPECT_TRUE(room->getInvalidRoomItems().empty()) << what;
        EXPECT_TRUE(room->getUnavailableRoomItems().empty()) << what;
        // `logged` is not emptied between loads, so a line naming IsometricScene from an earlier
        // room fails this check as well.
        for (const auto& line : logged) EXPECT_EQ(line.find("IsometricScene"), std::string::npos) << line;
    }
    DecorationSprite* spriteOf(RoomDecorationItem* model) const
    {
        // Matches by pointer, so it finds a sprite only for the very item object the room was
        // loaded with. An equal copy gives null.
        for (DecorationSprite* s : room->getObjectSprites()) {
            if (s->getModel() == model) return s;
        }
        return nullptr;
    }

    // Where a raised item's opaque pixels lie over its support, the frame shows the item: its
    // own pixels are those of the frame with the support hidden. `with` is the frame of the
    // room showing both, `base` the one with the support alone, `empty` the one with neither.
    void expectDrawnOverItsSupport(RoomDecorationItem* model, RoomDecorationItem* support, const Frame& empty,
                                   const Frame& base, const Frame& with)
    {
        // The room must be showing both items when this is called, with `with` drawn from that
        // same state.
        DecorationSprite* shown = spriteOf(model);
        DecorationSprite* shownSupport = spriteOf(support);
        ASSERT_TRUE(shown && shownSupport);
        // Only the support is hidden, so the item keeps its place and the new frame shows its
        // pixels with nothing of the support under or over them. The support is shown again
        // straight after the draw.
        shownSupport->setVisible(false);
        Frame itemOnly = draw();
        shownSupport->setVisible(true);
        // The item's opaque pixels (its shadow blends with what lies under it).
        engine::RefPtr<engine::Image> picture = engine::Image::create();
        // The file is read again on the CPU to get at the picture's own alpha, which a rendered
        // frame no longer holds. It must be the file for the rotation on display, or the mask
        // would not fit the sprite.
        ASSERT_TRUE(picture->initWithImageFile(model->getShopItem()->getImageFile(shown->getDisplayRotation(), 0)));
        auto opaqueAt = [&](const Vec2& world) {
            // Takes a screen point back into the sprite, undoing the room's scale. Node y runs
            // upwards and image rows downwards, so in a picture 100 high p.y = 0.5 reads row 99.
            Vec2 p = shown->convertToNodeSpace(world);
            int x = int(p.x), y = picture->getHeight() - 1 - int(p.y);
            if (x < 0 || y < 0 || x >= picture->getWidth() || y >= picture->getHeight()) return false;
            return picture->getData()[(y * picture->getWidth() + x) * 4 + 3] == 255;
        };
        int over = 0, matching = 0;
        Rect r = worldRect(shown);
        // One pixel is left off along the rectangle's border, where filtering mixes the item with
        // its background.
        for (int y = int(r.getMinY()) + 1; y < int(r.getMaxY()) - 1; ++y) {
            for (int x = int(r.getMinX()) + 1; x < int(r.getMaxX()) - 1; ++x) {
                if (x < 0 || y < 0 || x >= with.width || y >= with.height) continue;
                // A pixel counts when the item is fully opaque at its centre and the support
                // visibly changed the empty room there. Elsewhere the two do not overlap, and the
                // pixel would say nothing about which is in front.
                if (!opaqueAt({x + 0.5f, y + 0.5f}) || difference(base.at(x, y), empty.at(x, y)) <= 30) continue;
                ++over;
                matching += difference(with.at(x, y), itemOnly.at(x, y)) <= 24 ? 1 : 0;
            }
        }
        // Without a minimum overlap the ratio below would hold for 0 of 0.
        EXPECT_GE(over, 3) << model->getId();
        // At least 80 percent must match, in whole numbers: 8 of 10 passes as 80 >= 80, while 2 of
        // 3 fails as 20 < 24.
        EXPECT_GE(matching * 10, over * 8) << model->getId() << ": " << matching << " of " << over; // filtered edges aside
    }

    std::unique_ptr<CatalogueOn> catalogue_;
    // The scene that draw() and save() render; tests that replace the running scene put the new
    // one here.
    engine::RefPtr<engine::Scene> root;
    engine::RefPtr<IsometricScene> room;
    std::vector<std::string> logged;
    std::string outputDir;
};

RoomItemList starterRoom()
{
    // Also leaves the items in the manager, from which GardenRoom takes its content later.
    DecorationManager::getInstance()->loadVisitRoom();
    return DecorationManager::getInstance()->getRoomItems();
}

} // namespace

TEST_F(RoomRenderTest, TheStarterRoomAndTheSuitsAreShownWhole)
{
    RoomItemList starter = starterRoom();
    // Guards against a nearly empty list, with which the count checks would prove little.
    ASSERT_GT(starter.size(), 10u);
    room->reloadData(starter);
    expectEverythingShown(starter, "starter room");
    save("starter");
    for (int id : {100100001, 100100002, 100100003, 100100004}) {
        // The cast gives null both for an id that is missing and for a record of another type, and
        // either stops the test.
        auto* suit = dynamic_cast<DecorationSuit*>(ResTable::getInstance()->getDecorationMaterialById(id));
        ASSERT_TRUE(suit) << id;
        RoomItemList items;
        for (const auto& i : suit->getItems()) {
            // Fresh room items are made from the suit's entries, so the suit's own objects are not
            // the ones handed to the manager.
            auto copy = RoomDecorationItem::create(i->getId(), -1, i->getRotation(), i->getPosition());
            items.push_back(copy);
        }
        // Indexes as the room content would give them.
        DecorationManager::getInstance()->setRoomItems(items);
        room->reloadData(DecorationManager::getInstance()->getRoomItems());
        expectEverythingShown(items, "suit " + std::to_string(id));
        save("suit-" + std::to_string(id));
        // Every stack: the raised item's own pixels over its support show the raised item.
        RoomItemList coverings;
        // Holds room items and not sprites, because the sprites are replaced by the reloads below.
        std::vector<std::pair<RoomDecorationItem*, RoomDecorationItem*>> stacks;
        for (DecorationSprite* top : room->getObjectSprites()) {
            if (top->getObjectOriginZ() <= 0) continue;
            // Looks up the sprite at the raised item's origin tile, which must be its support; the
            // support has to have the lower z-order to be drawn first.
            DecorationSprite* support = room->getSpriteAtTileXY(top->getObjectTileOrigin(), true);
            ASSERT_TRUE(support);
            EXPECT_GT(top->getLocalZOrder(), support->getLocalZOrder()) << id;
            stacks.push_back({top->getModel(), support->getModel()});
        }
        for (const auto& i : items) {
            if (isCovering(i)) coverings.push_back(i);
        }
        // From here the room is built up in steps: coverings alone, then the support, then the
        // support with its raised item. Each step gives one of the frames that
        // expectDrawnOverItsSupport compares.
        room->reloadData(coverings);
        Frame empty = draw();
        EXPECT_FALSE(stacks.empty()) << "every suit has a stack";
        for (auto [top, support] : stacks) {
            RoomItemList pair = coverings;
            pair.push_back(support);
            room->reloadData(pair);
            Frame base = draw();
            pair.push_back(top);
            room->reloadData(pair);
            Frame with = draw();
            expectDrawnOverItsSupport(top, support, empty, base, with);
        }
    }
}

TEST_F(RoomRenderTest, EachItemDrawsOnlyInsideItsRectangle)
{
    RoomItemList starter = starterRoom();
    RoomItemList coverings;
    for (const auto& i : starter) {
        if (isCovering(i)) coverings.push_back(i);
    }
    room->reloadData(coverings);
    Frame empty = draw();
    room->reloadData(starter);
    Frame full = draw();
    // Collected before the loop, since its reloads replace the sprites that the list is read from.
    std::vector<RoomDecorationItem*> models;
    for (DecorationSprite* s : room->getObjectSprites()) models.push_back(s->getModel());
    int raisedChecked = 0;
    for (RoomDecorationItem* model : models) {
        SCOPED_TRACE(model->getId());
        // The previous pass ended with one item alone, so the full room is restored before this
        // item is hidden in it.
        room->reloadData(starter);
        DecorationSprite* s = spriteOf(model);
        ASSERT_TRUE(s);
        Rect rect = worldRect(s);
        // Hidden in the full room: nothing outside its rectangle changes.
        s->setVisible(false);
        Frame hidden = draw();
        s->setVisible(true);
        auto [in, out] = changedPixels(full, hidden, rect);
        // Only the outside count is checked: an item covered by others may change nothing inside
        // its rectangle.
        EXPECT_EQ(out, 0);
        // Alone over the empty room (with its support when it is raised).
        RoomItemList alone = coverings;
        // The support must be found while the full room is still loaded.
        DecorationSprite* supportSprite =
            s->getObjectOriginZ() > 0 ? room->getSpriteAtTileXY(s->getObjectTileOrigin(), true) : nullptr;
        // The sprites go with the next reload: keep the support's room item.
        RoomDecorationItem* support = supportSprite ? supportSprite->getModel() : nullptr;
        if (support) alone.push_back(support);
        // For an item on the floor the empty room is the base; a raised item is compared with its
        // support alone, so that only its own pixels count as changes.
        Frame base = empty;
        if (support) {
            room->reloadData(alone);
            base = draw();
        }
        alone.push_back(model);
        room->reloadData(alone);
        // `s` belonged to the full room, so the sprite is looked up anew.
        DecorationSprite* shown = spriteOf(model);
        ASSERT_TRUE(shown);
        Frame with = draw();
        auto [inAlone, outAlone] = changedPixels(base, with, worldRect(shown));
        EXPECT_GT(inAlone, 0);
        EXPECT_EQ(outAlone, 0);
        if (support) {
            expectDrawnOverItsSupport(model, support, empty, base, with);
            ++raisedChecked;
        }
    }
    room->reloadData(starter);
    Frame again = draw();
    // Zero tolerance over the whole frame: after all the reloads above, nothing may be left behind
    // or drawn differently.
    auto [inAgain, outAgain] = changedPixels(full, again, {0, 0, 0, 0}, 0);
    EXPECT_EQ(inAgain + outAgain, 0) << "the same room draws the same frame";
    EXPECT_GE(raisedChecked, 2) << "the lamp on the bedside cabinet and the item on the table";
}

TEST_F(RoomRenderTest, CoveringsAndGridsOnScreen)
{
    RoomItemList starter = starterRoom();
    RoomItemList noFloor;
    for (const auto& i : starter) {
        DecorationItem* r = i->getShopItem();
        if (!r || r->getTypeId() != DecorationItem::DecoPositionFloorCovering) noFloor.push_back(i);
    }
    room->reloadData(starter);
    // A free floor cell of the starter room, and where it is on screen.
    Vec2 cell{-1, -1};
    for (int y = 9; y < 23 && cell.x < 0; ++y) {
        for (int x = 9; x < 23; ++x) {
            if (room->getMapMatTag({float(x), float(y)}, false) == 0) {
                cell = {float(x), float(y)};
                break;
            }
        }
    }
    ASSERT_GE(cell.x, 0);
    // The tile position is in the room's own coordinates; convertToWorldSpace then applies the
    // scale of 0.56 and the offset. The result counts from the bottom left, as Frame::at expects.
    Vec2 local = TileMapUtility::TileXY2PositionXY(cell, room->getTileSize(), room->getMapSize(), room->getMapPosition());
    Vec2 screen = room->convertToWorldSpace(local);
    int sx = int(screen.x), sy = int(screen.y);

    Frame withFloor = draw();
    // Three loads that differ only in the floor item: none, 100120001 and 100120000. The free cell
    // shows the bare floor, so a single pixel is enough to tell them apart.
    room->reloadData(noFloor);
    Frame defaultFloor = draw();
    RoomItemList otherFloor = noFloor;
    otherFloor.push_back(item(100120001, 0, 0));
    room->reloadData(otherFloor);
    Frame other = draw();
    RoomItemList explicitDefault = noFloor;
    explicitDefault.push_back(item(100120000, 0, 0));
    room->reloadData(explicitDefault);
    Frame explicitFrame = draw();
    EXPECT_LE(difference(defaultFloor.at(sx, sy), explicitFrame.at(sx, sy)), 2) << "no floor item shows 100120000";
    EXPECT_GT(difference(other.at(sx, sy), explicitFrame.at(sx, sy)), 10) << "another covering shows its own picture";
    (void)withFloor;

    room->reloadData(starter);
    Frame first = draw();
    room->setFloorGridVisible(true, 127);
    room->setWallGridVisible(true, 255);
    Frame grids = draw();
    save("starter-grids");
    EXPECT_GT(changedPixels(first, grids, {0, 0, 0, 0}).second, 1000);
    // Grid lines are thin and may miss a single point, so three nearby points are added up and a
    // change at one of them is enough.
    EXPECT_GT(difference(first.at(sx, sy), grids.at(sx, sy)) + difference(first.at(sx + 20, sy), grids.at(sx + 20, sy)) +
                  difference(first.at(sx, sy + 5), grids.at(sx, sy + 5)),
              0);
    room->setFloorGridVisible(false, 255);
    room->setWallGridVisible(false, 255);
    Frame back = draw();
    // Hiding the grids must bring back the exact frame, hence tolerance 0 and the sum of both
    // counts.
    auto [in, out] = changedPixels(first, back, {0, 0, 0, 0}, 0);
    EXPECT_EQ(in + out, 0);
}

namespace {
// Takes its items from the manager, so starterRoom() has to run before this scene loads them.
class GardenRoom : public ScrollMapScene {
public:
    static GardenRoom* create(const engine::Size& size) { return engine::createAutoreleased<GardenRoom>(size); }
    engine::Node* loadBackground() override { return engine::Sprite::create("garden.png"); }
    RoomItemList loadRoomItems() override { return DecorationManager::getInstance()->getRoomItems(); }
};
} // namespace

TEST_F(RoomRenderTest, TheViewportFrameBeforeAndAfterAWheelStep)
{
    starterRoom();
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    engine::RefPtr<GardenRoom> garden = GardenRoom::create({2000, 1000});
    ASSERT_TRUE(garden);
    scene->addChild(garden.get());
    engine::Director::getInstance()->replaceScene(scene.get());
    root = scene;
    Frame before = draw();
    save("garden");
    // The two items without a sprite are the coverings.
    EXPECT_EQ(garden->getIsometricScene()->getObjectSprites().size() + 2, DecorationManager::getInstance()->getRoomItems().size());
    // Exactly what one wheel step up at the centre sends.
    lumicot::test::pinch({568, 320}, 200, 220, 1);
    // The fingers go from 200 to 220 apart, a factor of 1.1, and 0.88 is that factor applied to a
    // starting scale of 0.8.
    EXPECT_NEAR(garden->getScrollLayer()->getScale(), 0.88f, 1e-5);
    Frame after = draw();
    save("garden-zoomed");
    EXPECT_GT(changedPixels(before, after, {0, 0, 0, 0}).second, 10000);
}

namespace {
// The home room as a script sees it, counting clicks.
class ScriptedRoom : public GardenRoom {
public:
    static ScriptedRoom* create(const engine::Size& size) { return engine::createAutoreleased<ScriptedRoom>(size); }
    void scrollLayerClicked(const Vec2&, const Vec2& layer) override
    {
        // Replaces the inherited handling of the click and only records it.
        ++clicks;
        lastClick = layer;
    }
    int clicks = 0;
    Vec2 lastClick;
};

// Moves are counted apart from clicks, so a drag can be told from a tap.
struct SpriteClicks : DecorationSpriteDelegate {
    int clicks = 0, moves = 0;
    void onDecorationSpriteClicked(DecorationSprite*, const Vec2&) override { ++clicks; }
    void onDecorationSpriteMoving(DecorationSprite*, const Vec2&, const Vec2&) override { ++moves; }
};
} // namespace

TEST_F(RoomRenderTest, AScriptedRunTapsDragsPansAndZooms)
{
    starterRoom();
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    engine::RefPtr<ScriptedRoom> home = ScriptedRoom::create({2000, 1000});
    ASSERT_TRUE(home);
    scene->addChild(home.get());
    engine::Director::getInstance()->replaceScene(scene.get());
    root = scene;
    draw();
    SpriteClicks sprites;
    home->getIsometricScene()->enableTouchDecorationSprite(&sprites, 0);
    // A chair-sized item to tap and drag: the first floor item without anything on it.
    DecorationSprite* target = nullptr;
    for (DecorationSprite* s : home->getIsometricScene()->getObjectSprites()) {
        // Items with something on top, raised items and flat ones are passed over, so the drag
        // moves one tall item across the floor.
        if (s->getDecoPosition() == DecorationItem::DecoPositionFloor && !s->isFlat() && s->getObjectOriginZ() <= 0 &&
            s->getTopSprites().empty()) {
            target = s;
            break;
        }
    }
    ASSERT_TRUE(target);
    const auto& size = target->getContentSize();
    Vec2 onItem = target->convertToWorldSpace({size.width / 2, size.height / 3});
    // Confirms that the chosen point hits this item and not one drawn in front of it; otherwise
    // the script would tap something else.
    ASSERT_EQ(home->getIsometricScene()->getSpriteAt(onItem, false), target);
    Vec2 start = target->getObjectTileOrigin();
    Vec2 layerStart = home->getScrollLayer()->getPosition();

    char script[1024];
    // The drag covers 2 × 80 × 0.8 = 128 points to the right and 2 × 40 × 0.8 = 64 down, 0.8 being
    // the layer's scale before the pinch. The same point serves for the tap and for the start of
    // the drag.
    std::snprintf(script, sizeof script,
                  "shot script-start\n"
                  "tap 100 100\n"                 // the garden: a click of the room
                  "tap %.1f %.1f\n"               // the item: selected
                  "drag %.1f %.1f %.1f %.1f 0.2\n" // the item moved by about two tiles
                  "shot script-dragged\n"
                  "drag 300 100 420 100 0.2\n"     // the room panned (10-point steps)
                  "pinch 568 60 200 300 0.2\n"     // zoomed in by half, away from the furniture
                  "shot script-pinched\n"
                  "wheel 568 60 -2\n"              // two steps out
                  "shot script-wheel\n",
                  onItem.x, onItem.y, onItem.x, onItem.y, onItem.x + 2 * 80 * 0.8f, onItem.y - 2 * 40 * 0.8f);
    engine::ScriptRunner runner;
    std::string error;
    ASSERT_TRUE(runner.parse(script, &error)) << error;
    lumicot::test::DirectorScriptHost host(&harness.renderer());
    ASSERT_TRUE(runner.run(host, outputDir));
    // One click for the room and one for the item: the tap on the item does not reach the room as
    // well, and neither the drags nor the pinch count as clicks.
    EXPECT_EQ(home->clicks, 1);
    EXPECT_EQ(sprites.clicks, 1);
    EXPECT_GT(sprites.moves, 0);
    EXPECT_NE(target->getObjectTileOrigin(), start);
    EXPECT_NE(home->getScrollLayer()->getPosition(), layerStart);
    // 0.8 × 300 / 200 = 1.2 after the pinch, then divided by 1.1 for each of the two wheel steps,
    // about 0.992.
    EXPECT_NEAR(home->getScrollLayer()->getScale(), 1.2f / 1.1f / 1.1f, 1e-4);
    for (const char* shot : {"script-start", "script-dragged", "script-pinched", "script-wheel"}) {
        EXPECT_TRUE(std::filesystem::exists(outputDir + shot + ".png")) << shot;
    }
}
