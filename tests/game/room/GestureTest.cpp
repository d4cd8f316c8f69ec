// The viewport and the sprites' own recognition, driven through the director's touch input.
#include "tests/game/room/RoomSceneFixture.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/room/ScrollMapScene.h"

#include <SDL.h>

using namespace roomtest;
using engine::Vec2;
using lumicot::test::Finger;

namespace {

// Records what the viewport and the room tell their owner.
class RecordingRoom : public ScrollMapScene, public DecorationSpriteDelegate {
public:
    // The items are stored before init() so that loadRoomItems() has them whenever the base class
    // asks. A room whose init() fails is deleted by hand, as it has not been given to the
    // autorelease pool yet. On success the caller must keep a reference of its own, or the room
    // goes when the pool is emptied.
    static RecordingRoom* create(const engine::Size& size, RoomItemList items)
    {
        auto* room = new RecordingRoom();
        room->items_ = std::move(items);
        if (!room->init(size)) {
            delete room;
            return nullptr;
        }
        room->autorelease();
        return room;
    }
    RoomItemList loadRoomItems() override { return items_; }
    bool scrollLayerTouchDown(const Vec2& screen, const Vec2& layer) override
    {
        // A "down" without a "click" after it is how the tests recognise a pan or a cancelled
        // touch. No "down" at all means that a sprite took the touch before the viewport.
        events.push_back("down");
        return true;
    }
    void scrollLayerClicked(const Vec2& screen, const Vec2& layer) override
    {
        events.push_back("click");
        // Both points are kept so that a test can convert the layer point back to the screen and
        // compare it with the finger.
        clickScreen = screen;
        clickLayer = layer;
    }
    void onDecorationSpriteClicked(DecorationSprite* sprite, const Vec2&) override
    {
        events.push_back("sprite-click");
        last = sprite;
    }
    void onDecorationSpriteMoveBegin(DecorationSprite* sprite, const Vec2&) override
    {
        events.push_back("sprite-begin");
        last = sprite;
    }
    void onDecorationSpriteMoving(DecorationSprite*, const Vec2&, const Vec2&) override { events.push_back("sprite-moving"); }
    void onDecorationSpriteMoveEnd(DecorationSprite*, const Vec2&) override { events.push_back("sprite-end"); }

    std::vector<std::string> events;
    Vec2 clickScreen, clickLayer;
    DecorationSprite* last = nullptr;

protected:
    // Puts the fixture's scene in place of the one the base class would build, so the tests run on
    // the fixture map.
    IsometricScene* createIsometricScene(const engine::Size& size) override { return FixtureScene::create(size); }

private:
    RoomItemList items_;
};

// A screen whose room map is missing, or whose room is lifted for the editor's panels.
class VariantRoom : public ScrollMapScene {
public:
    static VariantRoom* create(const engine::Size& size, const std::string& map, bool raised)
    {
        auto* room = new VariantRoom();
        // Map name and layout are set before init() because the room is built from them there.
        // With a map that cannot be found init() fails, and create() returns null.
        room->map_ = map;
        room->setRaisedLayout(raised);
        if (!room->init(size)) {
            delete room;
            return nullptr;
        }
        room->autorelease();
        return room;
    }

protected:
    IsometricScene* createIsometricScene(const engine::Size& size) override { return FixtureScene::create(size, map_); }

private:
    std::string map_;
};

// Puts a recording room into a running scene and sends it touches through the director. The tests
// then read the recorded events, the position and zoom of the scroll layer, and the tiles of the
// sprites.
class GestureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lumicot::test::resetDirector();
        catalogue_ = std::make_unique<CatalogueOn>(std::string(LUMICOT_FIXTURES_DIR) + "/room/app");
    }
    void TearDown() override
    {
        // The order matters: the test's own reference goes first, the director then lets go of the
        // scene, and the catalogue is dropped last, so that the room is taken down while its
        // catalogue is still in place.
        room = nullptr;
        lumicot::test::resetDirector();
        catalogue_.reset();
    }
    // The home scene's viewport: 2000 × 1000 content, zoom 0.8 at the start, 1.28 at most.
    void show(RoomItemList items = {})
    {
        room = RecordingRoom::create({2000, 1000}, std::move(items));
        ASSERT_TRUE(room);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(room.get());
        engine::Director::getInstance()->runWithScene(scene);
        lumicot::test::stepFrames(1);
        // Read after the first frame, so the tests begin with the layout of a running scene. The
        // room owns the layer.
        layer = room->getScrollLayer();
    }
    // Compares the tile origin exactly, which works because the tests place sprites on whole
    // tiles. Returns null when no sprite starts at that tile, for example after it has been
    // dragged away.
    DecorationSprite* spriteAt(float x, float y)
    {
        for (DecorationSprite* s : room->getIsometricScene()->getObjectSprites()) {
            if (s->getObjectTileOrigin() == Vec2(x, y)) return s;
        }
        return nullptr;
    }
    // A point well inside a sprite's picture, in screen points.
    static Vec2 centreOf(DecorationSprite* s)
    {
        const auto& size = s->getContentSize();
        return s->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    // The world (screen) point of a layer point.
    Vec2 onScreen(const Vec2& layerPoint) const { return layer->convertToWorldSpace(layerPoint); }

    std::unique_ptr<CatalogueOn> catalogue_;
    engine::RefPtr<RecordingRoom> room;
    // A plain pointer into room: null until show() has run, and good only as long as that room
    // lives.
    ScrollLayer* layer = nullptr;
};

// One finger from `from` to `to`: down, a first move where it is down (the viewport takes its
// reference from the first move), then `steps` moves.
void pan(const Vec2& from, const Vec2& to, int steps = 3)
{
    // With from (500, 300), to (530, 280) and 3 steps, the moves after the reference one lie about
    // (10, −6.7), (20, −13.3) and (30, −20) from the start, so the viewport sees the whole
    // distance. Fewer steps make each one longer, which matters for the click distance and the
    // jump limit.
    lumicot::test::touchBegin(from);
    lumicot::test::touchMove(from);
    for (int i = 1; i <= steps; ++i) lumicot::test::touchMove(from + (to - from) * (float(i) / float(steps)));
    lumicot::test::touchEnd(to);
}

// Checks each axis by itself, so a point may be off by the tolerance in both x and y.
bool near(const Vec2& a, const Vec2& b, float tolerance = 0.01f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

} // namespace

TEST_F(GestureTest, TheHomeViewportStartsCentredAtItsStartZoom)
{
    show();
    EXPECT_FLOAT_EQ(layer->getScale(), 0.8f);
    // 0.568 is the screen width of 1136 over the content width of 2000. The smallest zoom is a
    // tenth above that, about 0.625, so the content stays wider than the screen: 1249.6 against
    // 1136 points.
    EXPECT_FLOAT_EQ(layer->getMinScale(), 1.1f * 0.568f);
    EXPECT_FLOAT_EQ(layer->getMaxScale(), 1.28f);
    EXPECT_TRUE(near(layer->getCenterPoint(), {1000, 500}));
}

TEST_F(GestureTest, TheScreenForwardsToItsRoom)
{
    auto stool = item(kStool, 8, 8);
    show({stool});
    EXPECT_EQ(room->getTiledMap(), room->getIsometricScene()->getTileMap());
    EXPECT_EQ(room->getMapSize(), engine::Size(14, 14));
    EXPECT_EQ(room->getTileMapTag({8, 8}, true), room->getIsometricScene()->getSpriteAtTileXY({8, 8}, true)->getSpriteTag());
    EXPECT_EQ(room->getTileMapTag({0, 0}, true), IsometricScene::kVoidCell);
    bool found = false;
    // The stool occupies (8, 8) itself, so the search moves one tile towards (10, 8) and finds (9,
    // 8) free.
    EXPECT_EQ(room->getClosetEmptyTileXY({8, 8}, {10, 8}, found), Vec2(9, 8));
    EXPECT_TRUE(found);
    EXPECT_FALSE(room->findPath({5, 5}, {12, 12}, false).empty());
    engine::RefPtr<engine::Node> marker = engine::Node::create();
    room->addChildToForground(marker.get());
    EXPECT_EQ(marker->getParent(), room->getIsometricScene()->getForegroundLayer());
}

TEST_F(GestureTest, AMissingMapFailsTheScreenAndTheEditorsLayoutLiftsTheRoom)
{
    EXPECT_EQ(VariantRoom::create({2000, 1000}, "NoSuchMap.tmx", false), nullptr);
    engine::RefPtr<VariantRoom> flat = VariantRoom::create({2000, 1200}, "RoomFixture.tmx", false);
    engine::RefPtr<VariantRoom> raised = VariantRoom::create({2000, 1200}, "RoomFixture.tmx", true);
    ASSERT_TRUE(flat && raised);
    // Both rooms have the same size and map, so the difference of 100 points comes from the raised
    // layout alone. The scroll layer's content size is not affected by it.
    EXPECT_FLOAT_EQ(raised->getIsometricScene()->getPositionY() - flat->getIsometricScene()->getPositionY(), 100);
    EXPECT_EQ(raised->getContentSizeOfScrollLayer(), engine::Size(2000, 1200));
}

TEST_F(GestureTest, ATapIsAClickWhoseLayerPointLiesUnderTheFinger)
{
    show();
    // The two zooms show that the layer point is worked out from the current scale: converting it
    // back must give the finger's position each time.
    for (float zoom : {0.8f, 1.28f}) {
        SCOPED_TRACE(zoom);
        layer->setZoomScale(zoom);
        room->events.clear();
        lumicot::test::tap({300, 200});
        EXPECT_EQ(room->events, (std::vector<std::string>{"down", "click"}));
        EXPECT_TRUE(near(onScreen(room->clickLayer), {300, 200}));
        // A 4-point drag is still a click; a 6-point step is a pan.
        room->events.clear();
        // One step puts the whole distance into a single move, so the 4 or 6 points are what is
        // compared with the click distance.
        pan({300, 200}, {304, 200}, 1);
        EXPECT_EQ(room->events.back(), "click");
        room->events.clear();
        pan({300, 200}, {306, 200}, 1);
        EXPECT_EQ(room->events, std::vector<std::string>{"down"});
    }
}

TEST_F(GestureTest, OneFingerPansWithinBoundsAndIgnoresJumps)
{
    show();
    Vec2 start = layer->getPosition();
    pan({500, 300}, {530, 280});
    EXPECT_TRUE(near(layer->getPosition(), start + Vec2(30, -20)));
    // One step of more than 100 points is not applied.
    Vec2 before = layer->getPosition();
    lumicot::test::touchBegin({500, 300});
    lumicot::test::touchMove({500, 300});
    // This step is (80, 30). Its straight length is about 85 points, but its two parts add up to
    // 110, and that sum is what goes beyond the limit of 100.
    lumicot::test::touchMove({580, 330});
    lumicot::test::touchEnd({580, 330});
    EXPECT_EQ(layer->getPosition(), before);
    // Far to the left: clamped where the content's left edge meets the screen's.
    for (int i = 0; i < 40; ++i) pan({200, 300}, {280, 300}, 2);
    // The 40 pans add up to 3200 points, twice the content's width of 1600 at zoom 0.8, so the
    // edge is surely reached. Their steps of 40 points stay below the jump limit.
    EXPECT_NEAR(onScreen({0, 0}).x, 0, 0.01f);
    // The centre point is the layer point under the screen's centre, at any zoom and position.
    EXPECT_TRUE(near(onScreen(layer->getCenterPoint()), {568, 320}));
    layer->setZoomScale(1.1f);
    EXPECT_TRUE(near(onScreen(layer->getCenterPoint()), {568, 320}));
}

TEST_F(GestureTest, PinchingZoomsWithinLimitsAndPullsTowardsTheCentre)
{
    show();
    // Moves the room off centre first; otherwise there would be no distance for the pull towards
    // the centre to act on.
    lumicot::test::drag({500, 300}, {560, 300}, 3);
    lumicot::test::pinch({568, 320}, 200, 400); // × 2: beyond the maximum
    EXPECT_FLOAT_EQ(layer->getScale(), 1.28f);
    Vec2 centre = layer->getCentrePosition();
    Vec2 before = layer->getPosition();
    float startZoom = layer->getScale();
    // The fingers close from 300 to 200, which takes the zoom from 1.28 to about 0.853. The room
    // may not end up further from the centre along x than it was before.
    lumicot::test::pinch({568, 320}, 300, 200);
    float zoom = layer->getScale();
    EXPECT_NEAR(zoom, startZoom * 2 / 3, 1e-4);
    EXPECT_LT(std::fabs(layer->getPosition().x - centre.x), std::fabs(before.x - centre.x) + 0.01f);
    // Two fingers starting at one point: the zoom goes by the first distance above 0.
    lumicot::test::pinch({568, 320}, 0, 100);
    // Starting from a distance of 0 the ratio would have no divisor, so the first distance above
    // 0, here 25, is the base. 0.853 × 100 / 25 is about 3.41, so the limit of 1.28 decides.
    EXPECT_FLOAT_EQ(layer->getScale(), std::min(1.28f, zoom * 100 / 25));
    EXPECT_TRUE(std::isfinite(layer->getPosition().x));
}

TEST_F(GestureTest, LiftingOneOfTwoFingersIsNoClick)
{
    show();
    room->events.clear();
    lumicot::test::touchBegin({400, 300}, 1);
    lumicot::test::touchBegin({600, 300}, 2);
    // Neither finger has moved, so distance alone would pass both for taps; having been part of a
    // two-finger touch is what rules the click out. The tap afterwards shows that this does not
    // stick.
    lumicot::test::touchEnd({400, 300}, 1);
    lumicot::test::touchEnd({600, 300}, 2);
    EXPECT_EQ(std::count(room->events.begin(), room->events.end(), "click"), 0);
    lumicot::test::tap({400, 300});
    EXPECT_EQ(room->events.back(), "click");
}

TEST_F(GestureTest, AfterZoomingInAtAnEdgeTheRoomStillPans)
{
    show();
    for (int i = 0; i < 40; ++i) pan({200, 300}, {280, 300}, 2); // to the left edge
    lumicot::test::pinch({568, 320}, 200, 400);
    ASSERT_FLOAT_EQ(layer->getScale(), 1.28f);
    Vec2 before = layer->getPosition();
    // The pinch must leave the room at a position that is allowed for the new zoom. Then a pan of
    // 60 points away from the edge is applied in full and not partly used up by clamping.
    pan({600, 300}, {540, 300});
    EXPECT_TRUE(near(layer->getPosition(), before + Vec2(-60, 0)));
}

TEST_F(GestureTest, BothCornersAreReachableAtTheMaximumZoom)
{
    show();
    layer->setZoomScale(1.28f);
    // At 1.28 the content is 2560 × 1280, so from the centre a corner is 712 points away across
    // and 320 up. Sixty pans of (70, 60) are more than enough, and each step of (35, 30) stays
    // below the jump limit.
    for (int i = 0; i < 60; ++i) pan({200, 200}, {270, 260}, 2);
    EXPECT_TRUE(near(onScreen({0, 0}), {0, 0}, 0.5f)) << "left and front corners on screen";
    for (int i = 0; i < 60; ++i) pan({600, 400}, {530, 340}, 2);
    EXPECT_TRUE(near(onScreen({2000, 1000}), {1136, 640}, 0.5f));
    // At the minimum zoom the content is lower than the screen: centred on that axis.
    layer->setZoomScale(layer->getMinScale());
    // 1000 × 0.6248 is 624.8 points, less than the screen's 640, so no position could fill the
    // height; the middle of the content has to lie at 320.
    EXPECT_NEAR(onScreen({1000, 500}).y, 320, 0.5f);
}

TEST_F(GestureTest, CancelledTouchesEndTheGestureWithoutAClick)
{
    show();
    room->events.clear();
    lumicot::test::touchBegin({400, 300});
    lumicot::test::touchCancel({400, 300});
    EXPECT_EQ(room->events, std::vector<std::string>{"down"});
    Vec2 before = layer->getPosition();
    // A finger position left over from the cancelled touch would show here as a wrong distance or
    // as a pan that does not start.
    pan({400, 300}, {430, 300});
    EXPECT_TRUE(near(layer->getPosition(), before + Vec2(30, 0))) << "the next one-finger pan pans";
    room->events.clear();
    lumicot::test::tap({400, 300});
    EXPECT_EQ(room->events, (std::vector<std::string>{"down", "click"}));
}

TEST_F(GestureTest, ASpriteTapIsMoveBeginThenClickAndNeverAPan)
{
    auto stool = item(kStool, 8, 8);
    show({stool});
    IsometricScene* scene = room->getIsometricScene();
    scene->enableTouchDecorationSprite(room.get(), 0);
    DecorationSprite* s = spriteAt(8, 8);
    ASSERT_TRUE(s);
    room->events.clear();
    lumicot::test::tap(centreOf(s));
    // There is no "down" in the list: the sprite takes the touch, so the viewport does not hear of
    // it. The sprite stays selected after the tap, which is what lets the drag below move it.
    EXPECT_EQ(room->events, (std::vector<std::string>{"sprite-begin", "sprite-click"}));
    EXPECT_FALSE(s->isAtRest());

    // Selected, it follows the finger by whole tiles at this zoom; the room stays put.
    Vec2 position = layer->getPosition();
    float zoom = layer->getScale();
    Vec2 from = centreOf(s);
    // Two tiles along tile x: (+80, −40) in map points, times the zoom on screen.
    lumicot::test::drag(from, from + Vec2(80, -40) * zoom, 4);
    EXPECT_EQ(layer->getPosition(), position);
    // The zoom is 0.8, so the finger travels (64, −32) on the screen, which is (80, −40) on the
    // map and takes the stool from x 8 to x 10.
    EXPECT_EQ(s->getObjectTileOrigin(), Vec2(10, 8));
    EXPECT_EQ(room->events.back(), "sprite-end");
}

TEST_F(GestureTest, ASpriteInModeOneOnlyTaps)
{
    auto stool = item(kStool, 8, 8);
    show({stool});
    room->getIsometricScene()->enableTouchDecorationSprite(room.get(), 1);
    DecorationSprite* s = spriteAt(8, 8);
    ASSERT_TRUE(s);
    lumicot::test::tap(centreOf(s));
    room->events.clear();
    Vec2 from = centreOf(s);
    // Even in this mode a drag that starts on the sprite does not reach the viewport, so the room
    // does not pan under it. A tap reports the click without a "sprite-begin" before it.
    lumicot::test::drag(from, from + Vec2(80, -40), 4);
    EXPECT_EQ(room->events, std::vector<std::string>{}) << "no drag, no tap, no pan";
    EXPECT_EQ(s->getObjectTileOrigin(), Vec2(8, 8));
    lumicot::test::tap(centreOf(s));
    EXPECT_EQ(room->events, std::vector<std::string>{"sprite-click"});
    // Outside its outline, inside its picture: nothing starts.
    room->events.clear();
    lumicot::test::tap(s->convertToWorldSpace({2, 2}));
    EXPECT_EQ(std::count(room->events.begin(), room->events.end(), "sprite-click"), 0);
}

TEST_F(GestureTest, ACancelledSpriteTouchNeverTaps)
{
    auto stool = item(kStool, 8, 8);
    show({stool});
    room->getIsometricScene()->enableTouchDecorationSprite(room.get(), 0);
    DecorationSprite* s = spriteAt(8, 8);
    room->events.clear();
    lumicot::test::touchBegin(centreOf(s));
    lumicot::test::touchCancel(centreOf(s));
    // The touch has already begun a move when it is cancelled, so the begin stays in the list, but
    // neither an end nor a click may follow and the sprite returns to rest.
    EXPECT_EQ(room->events, std::vector<std::string>{"sprite-begin"});
    EXPECT_TRUE(s->isAtRest());
}

TEST_F(GestureTest, ASpriteAddedWhileTouchIsOnAnswersAtOnce)
{
    show();
    IsometricScene* scene = room->getIsometricScene();
    scene->enableTouchDecorationSprite(room.get(), 0);
    auto stool = item(kStool, 8, 8);
    DecorationSprite* s = scene->addSprite(stool);
    ASSERT_TRUE(s);
    // Switching touch on is remembered by the scene, so a sprite added later gets it as well. Once
    // it is switched off, the same tap goes through to the viewport as "down" and "click".
    EXPECT_TRUE(s->isTouchEnabled());
    room->events.clear();
    lumicot::test::tap(centreOf(s));
    EXPECT_EQ(room->events, (std::vector<std::string>{"sprite-begin", "sprite-click"}));
    scene->disableTouchDecorationSprite();
    room->events.clear();
    lumicot::test::tap(centreOf(s));
    EXPECT_EQ(room->events, (std::vector<std::string>{"down", "click"}));
}

TEST_F(GestureTest, AWheelStepThroughTheViewZoomsByATenth)
{
    // The hint has to be set before the video subsystem starts. With the offscreen driver no
    // display is needed.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        engine::RefPtr<engine::GLView> view = engine::GLView::create("Lumicot");
        ASSERT_TRUE(view);
        engine::GLView::install(view.get());
        show();
        SDL_Event wheel{};
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.y = 1;
        wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        wheel.wheel.mouseX = 568;
        wheel.wheel.mouseY = 320;
        EXPECT_TRUE(view->handleEvent(wheel));
        // One step multiplies the zoom by 1.1: 0.8 becomes 0.88. Ten more would give about 2.28,
        // so the limit holds it at 1.28, and a step back divides that by 1.1.
        EXPECT_NEAR(layer->getScale(), 0.88f, 1e-5);
        for (int i = 0; i < 10; ++i) view->handleEvent(wheel);
        EXPECT_FLOAT_EQ(layer->getScale(), 1.28f);
        wheel.wheel.y = -1;
        view->handleEvent(wheel);
        EXPECT_NEAR(layer->getScale(), 1.28f / 1.1f, 1e-5);
        // The room and the scene are let go while the view is still installed; the view itself
        // goes at the end of this block.
        room = nullptr;
        lumicot::test::resetDirector();
        engine::GLView::install(nullptr);
    }
    // Objects still waiting in the pool have to be gone before SDL closes its video subsystem.
    engine::AutoreleasePool::getInstance().clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
