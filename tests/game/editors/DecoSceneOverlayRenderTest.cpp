// The cell overlays drawn on the machine's renderer: a frame with the markers of a drag shown,
// against the same frame with them hidden. Frames go to <build>/test-output/editor/.
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/avatar/CharacterManager.h"
#include "game/editors/CircleMenu.h"
#include "game/editors/DecoScene.h"
#include "game/protocol/SocketProxy.h"
#include "game/room/ColorTileSprite.h"
#include "game/room/DecorationManager.h"
#include "game/room/RoomScriptPoints.h"
#include "engine/platform/ScriptPoints.h"
#include "game/scenes/IndexGuideLayer.h"
#include "tests/game/room/RoomSceneFixture.h"
#include "tests/support/RenderHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

using lumicot::test::stepFrames;

constexpr int kCoffeeTable = 100230001; // 1 × 2 at (11, 15), on the rug

// Takes the place of the real sender while a test runs, so commands the editor sends are dropped
// here.
void noSend(const char*, uint32_t, int32_t) {}

struct Shade {
    engine::Color4B colour; // the marker picture's colour
    float alpha;            // and its coverage, 0 to 1
};
// The marker pictures (floorOrigin.png, floorCurrent.png, floorWrong.png and their wall forms).
const Shade kOrigin{{89, 159, 229, 255}, 120 / 255.0f};
const Shade kCurrent{{109, 205, 120, 255}, 140 / 255.0f};
const Shade kWrong{{234, 85, 79, 255}, 150 / 255.0f};

// The colour expected on screen where a marker of this shade lies over an opaque pixel: each
// channel is mixed by the shade's coverage and rounded. White under kOrigin gives red 255 ×
// 135/255 + 89 × 120/255 = 176.88, so 177.
engine::Color4B over(engine::Color4B below, const Shade& shade)
{
    auto mix = [&](uint8_t b, uint8_t c) { return uint8_t(std::lround(b * (1 - shade.alpha) + c * shade.alpha)); };
    return {mix(below.r, shade.colour.r), mix(below.g, shade.colour.g), mix(below.b, shade.colour.b), 255};
}

// Which of red, green and blue grew most from `below` to `above`.
int strongestGain(engine::Color4B below, engine::Color4B above)
{
    // The differences are ints and may be negative, so a channel that only falls least still wins.
    // Under kWrong, (200, 180, 160) becomes about (220, 124, 112): gains 20, -56 and -48, so red,
    // 0. On a tie the lower index is returned.
    const int gains[] = {above.r - below.r, above.g - below.g, above.b - below.b};
    return int(std::max_element(gains, gains + 3) - gains);
}

class DecoSceneOverlayRenderTest : public lumicot::test::RenderTest {
protected:
    // The catalogue is set up before the room is loaded, and the user and visitor mode are set
    // before any editor opens.
    void SetUp() override
    {
        RenderTest::SetUp();
        catalogue_ = std::make_unique<roomtest::CatalogueOn>(std::string(LUMICOT_SOURCE_DIR) + "/content/");
        engine::UserDefault::destroyInstance();
        SocketProxy::getInstance()->registerCallback(&noSend);
        CharacterManager::getInstance()->setVisitorMode(false);
        CharacterManager::getInstance()->setOwnUserId(7);
        CharacterManager::getInstance()->setDecorationEditorCategory(11);
        IndexGuideLayer::setPlayed(IndexGuideLayer::IndexDecoAddLayer);
        DecorationManager::getInstance()->loadVisitRoom();
        registerRoomScriptPoints();
    }
    // The director is reset first, so the scenes go before the room items they show are cleared.
    // The catalogue goes last, after everything set up on top of it.
    void TearDown() override
    {
        lumicot::test::resetDirector();
        DecorationManager::getInstance()->clearAllItemsFromRoom();
        DecorationManager::getInstance()->clearBackupRoomItems();
        SocketProxy::getInstance()->registerCallback(nullptr);
        RenderTest::TearDown();
        engine::UserDefault::destroyInstance();
        catalogue_.reset();
    }
    static engine::Vec2 tile(int x, int y)
    {
        engine::Vec2 p;
        // ASSERT_TRUE cannot be used in a function that returns a value, so a tile that does not
        // resolve is reported here and the test runs on with p as it stands.
        EXPECT_TRUE(engine::resolveScriptPoint("tile", {std::to_string(x), std::to_string(y)}, p));
        return p;
    }
    // Saves the frame as last drawn, so it belongs after showFrame(). The backend's name in the
    // file name keeps pictures from different renderers apart.
    void shot(const std::string& name)
    {
        const std::string dir = std::string(LUMICOT_BINARY_DIR) + "/test-output/editor/";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(harness.renderer().saveScreenshot(dir + name + "-" + harness.renderer().getBackendName() + ".png"));
    }

    // Held by pointer so that its life runs from SetUp to the end of TearDown, not with the
    // fixture object.
    std::unique_ptr<roomtest::CatalogueOn> catalogue_;
};

struct Probe {
    engine::Vec2 at;  // a marker's centre on the screen
    const Shade* shade;
    int channel;      // 0 red, 1 green, 2 blue
};

TEST_F(DecoSceneOverlayRenderTest, MarkersColourTheirCellsAndNothingElse)
{
    ASSERT_TRUE(harness.ok());
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(engine::Scene::create());
    stepFrames(1);
    engine::Scene* scene = DecoScene::createScene(false);
    ASSERT_NE(scene, nullptr);
    director->pushScene(scene);
    stepFrames(70); // past the opening zoom
    DecoScene* editor = DecoScene::fromScene(scene);
    ASSERT_NE(editor, nullptr);
    editor->scrollLayerClicked({}, {});

    // The coffee table lifted and dragged to (9, 13): its near cell on the fern, its far one
    // free, and apart from its start cells.
    engine::Vec2 from;
    ASSERT_TRUE(engine::resolveScriptPoint("item", {std::to_string(kCoffeeTable), "0"}, from));
    // The tap lifts the table; the second touch, begun at the same point, is the one that drags
    // it.
    lumicot::test::tap(from);
    stepFrames(1);
    lumicot::test::touchBegin(from);
    stepFrames(1);
    // Adding the difference between two tiles, not going to the tile itself, keeps the finger at
    // the same spot on the table. Here that is two tiles back on both axes.
    const engine::Vec2 to = from + (tile(9, 13) - tile(11, 15));
    // Six equal moves with a frame after each; the last has factor 6/6 and ends on `to`.
    for (int i = 1; i <= 6; ++i) {
        lumicot::test::touchMove(from + (to - from) * (float(i) / 6));
        stepFrames(1);
    }
    lumicot::test::touchEnd(to);
    stepFrames(1);
    ASSERT_NE(editor->getSelectedSprite(), nullptr);
    ColorTileSprite* origin = editor->getOriginOverlay();
    ColorTileSprite* current = editor->getCurrentOverlay();
    ASSERT_NE(origin, nullptr);
    ASSERT_NE(current, nullptr);
    // Bare cells: the ring would lie over some of them in both frames.
    editor->hideCircleMenu();

    std::vector<Probe> probes;
    std::vector<engine::Rect> markerBoxes;
    int wrong = 0, free = 0, start = 0;
    for (ColorTileSprite* overlay : {origin, current}) {
        for (ColorTileStatus status : {ColorTileOrigin, ColorTileCurrent, ColorTileWrong}) {
            for (int i = 0; i < overlay->columns() * overlay->rows(); ++i) {
                engine::Node* marker = overlay->getMarker(status, i);
                if (!marker || !marker->isVisible()) continue;
                const engine::Size& size = marker->getContentSize();
                const engine::Vec2 low = marker->convertToWorldSpace({0, 0});
                const engine::Vec2 high = marker->convertToWorldSpace({size.width, size.height});
                // Two units of margin on every side keep the marker's edge pixels out of the
                // comparison below: corners at x 100 and 140 give a box from 98 to 142. The
                // minimum and fabs hold whichever corner comes out lower.
                markerBoxes.emplace_back(std::min(low.x, high.x) - 2, std::min(low.y, high.y) - 2,
                                         std::fabs(high.x - low.x) + 4, std::fabs(high.y - low.y) + 4);
                const Shade* shade = status == ColorTileWrong ? &kWrong : status == ColorTileCurrent ? &kCurrent : &kOrigin;
                probes.push_back({marker->convertToWorldSpace({size.width / 2, size.height / 2}), shade,
                                  status == ColorTileWrong ? 0 : status == ColorTileCurrent ? 1 : 2});
                (status == ColorTileWrong ? wrong : status == ColorTileCurrent ? free : start)++;
            }
        }
    }
    // The lifted table is drawn see-through over the cells it is on: there only the colour's
    // direction is checked, elsewhere the marker's own colour and coverage too.
    DecorationSprite* table = editor->getSelectedSprite();
    const engine::Rect local = table->getBoundingBox();
    // The bounding box is in the parent's coordinates, so the parent converts it, not the table.
    const engine::Vec2 a = table->getParent()->convertToWorldSpace(local.origin);
    const engine::Vec2 b = table->getParent()->convertToWorldSpace({local.getMaxX(), local.getMaxY()});
    const engine::Rect tableOnScreen(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    ASSERT_GT(wrong, 0) << "a blocked cell under the table";
    ASSERT_GT(free, 0) << "a free cell under the table";
    ASSERT_GT(start, 0) << "the start cells";

    showFrame();
    shot("overlay-markers");
    const float step = 6;
    // Colours are copied now because pixelAtDesign reads the current frame, which the second
    // showFrame() replaces.
    std::vector<engine::Color4B> shown, shownProbes;
    for (float y = 1; y < harness.height(); y += step)
        for (float x = 1; x < harness.width(); x += step) shown.push_back(harness.pixelAtDesign(x, y));
    for (const Probe& p : probes) shownProbes.push_back(harness.pixelAtDesign(p.at.x, p.at.y));

    // Status 0 hides all markers of both overlays. The table stays lifted, so it is drawn in both
    // frames and cancels out.
    origin->setAllColorTileStatus(ColorTileStatus(0));
    current->setAllColorTileStatus(ColorTileStatus(0));
    showFrame();
    shot("overlay-hidden");

    int bareCells = 0;
    for (std::size_t i = 0; i < probes.size(); ++i) {
        const engine::Color4B bare = harness.pixelAtDesign(probes[i].at.x, probes[i].at.y);
        SCOPED_TRACE("cell at " + std::to_string(int(probes[i].at.x)) + ", " + std::to_string(int(probes[i].at.y)));
        EXPECT_EQ(strongestGain(bare, shownProbes[i]), probes[i].channel)
            << lumicot::test::describe(bare) << " → " << lumicot::test::describe(shownProbes[i]);
        if (tableOnScreen.containsPoint(probes[i].at)) continue;
        ++bareCells;
        EXPECT_COLOR_NEAR(shownProbes[i], over(bare, *probes[i].shade), 8);
    }
    // Without this the exact colour check could be skipped for every probe and still pass.
    EXPECT_GT(bareCells, 0) << "the start cells lie apart from the table";
    int changedElsewhere = 0, compared = 0;
    std::size_t k = 0;
    for (float y = 1; y < harness.height(); y += step) {
        // k advances in the loop header so that it also counts the points skipped by `continue`;
        // it must follow the order in which `shown` was filled.
        for (float x = 1; x < harness.width(); x += step, ++k) {
            if (std::any_of(markerBoxes.begin(), markerBoxes.end(), [&](const engine::Rect& r) { return r.containsPoint({x, y}); }))
                continue;
            ++compared;
            if (!lumicot::test::near(shown[k], harness.pixelAtDesign(x, y), 2)) ++changedElsewhere;
        }
    }
    // Guards against marker boxes that swallow the screen: at one point per 6 × 6 units, 10000
    // points stand for 360000 square units.
    EXPECT_GT(compared, 10000);
    EXPECT_EQ(changedElsewhere, 0) << "outside the marked cells both frames are the same";
}

} // namespace
