// The editor's handles in the room: the move handle at two zooms, the cell sound, the cell
// markers, new wall items, the rotate button of a wall item.
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "game/app/AudioEngine.h"
#include "game/room/ColorTileSprite.h"
#include "game/room/TileMapUtility.h"
#include "tests/game/editors/DecoSceneFixture.h"
#include "tests/support/LoopbackServer.h"

#include <algorithm>
#include <memory>

namespace {

using namespace decotest;

// Swaps the audio backend for one that records calls, so tests can count sounds without playing
// them.
class DecoSceneHandlesTest : public DecoSceneTest {
protected:
    void SetUp() override
    {
        DecoSceneTest::SetUp();
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. The
        // player owns the backend from then on; recorder only borrows it.
        recorder = backend.get();
        engine::AudioPlayer::getInstance()->setBackend(std::move(backend));
    }
    void TearDown() override
    {
        // The player gives up the recording backend here, so recorder must not be read past this
        // point. The AudioEngine instance goes too, because a test may have switched its effects
        // off.
        engine::AudioPlayer::getInstance()->setBackend(nullptr);
        AudioEngine::destroyInstance();
        DecoSceneTest::TearDown();
    }
    // Counts the effects started since the last clearRecords(), matching on the file name so the
    // folder in front of it doesn't matter.
    int cellSounds() const
    {
        return int(std::count_if(recorder->records().begin(), recorder->records().end(), [](const auto& r) {
            return r.call == engine::RecordingAudioBackend::Call::PlayEffect &&
                   r.path.find("fx_cell.mp3") != std::string::npos;
        }));
    }
    // Lifts the decoration with a tap, as a player's first touch does.
    DecorationSprite* lift(DecoScene* editor, int id)
    {
        // The returned sprite is whatever ended up selected, which may be null or another
        // decoration lying over the point. Callers check it for that reason.
        const engine::Vec2 at = point("item", {std::to_string(id), "0"});
        tap(at);
        stepFrames(1);
        return editor->getSelectedSprite();
    }
    engine::RecordingAudioBackend* recorder = nullptr;
};

TEST_F(DecoSceneHandlesTest, TheFirstEntryZoomsHalfwayToTheMaximumAndSelectsTheMiddleItem)
{
    DecoScene* editor = open();
    ASSERT_NE(editor, nullptr);
    ScrollLayer* layer = editor->getScrollLayer();
    // The room screens start at 1.25 and may go to 2 times the fitting zoom.
    const float start = layer->getMaxScale() * 1.25f / 2.0f;
    // Enough frames for the entry zoom to run to its end; the scale is compared only after it has
    // settled.
    stepFrames(70);
    // With a maximum of 2 the start is 2 × 1.25 / 2 = 1.25, and halfway to the maximum is (1.25 +
    // 2) / 2 = 1.625.
    EXPECT_NEAR(layer->getScale(), (start + layer->getMaxScale()) / 2, 0.01f);
    ASSERT_NE(editor->getSelectedSprite(), nullptr);
    const engine::Size& map = editor->getMapSize();
    EXPECT_EQ(editor->getSelectedSprite(),
              editor->getIsometricScene()->getClosetSpriteAtTileXY({map.width / 2, map.height / 2}));
    EXPECT_TRUE(editor->getCircleMenu()->isVisible());
}

TEST_F(DecoSceneHandlesTest, TheMoveHandleMovesByTheFingerAtEveryZoom)
{
    DecoScene* editor = open();
    ASSERT_NE(editor, nullptr);
    // Entering the editor can leave a decoration selected; this click ends that selection so the
    // test starts with nothing lifted.
    editor->scrollLayerClicked({}, {});
    struct Row {
        float zoom;
        int toX, toY;
    };
    const float minZoom = editor->getScrollLayer()->getMinScale();
    const float maxZoom = editor->getScrollLayer()->getMaxScale();
    // The rows build on each other: the lamp goes from (13, 9) to (14, 11) at the smallest zoom,
    // and from there to (15, 12) at the largest.
    for (const Row& row : {Row{minZoom, 14, 11}, Row{maxZoom, 15, 12}}) {
        SCOPED_TRACE(row.zoom);
        editor->getScrollLayer()->setZoomScale(row.zoom);
        stepFrames(1);
        DecorationSprite* lamp = lift(editor, kFloorLamp);
        ASSERT_NE(lamp, nullptr);
        ASSERT_EQ(lamp->getDecorationId(), kFloorLamp);
        // Read from the room item in each pass, because the second row starts where the first one
        // left the lamp.
        const RoomDecorationItem::Position from = itemOf(kFloorLamp)->getPosition();
        // The finger travels the screen distance between the two tiles at this zoom.
        const engine::Vec2 delta = point("tile", {std::to_string(row.toX), std::to_string(row.toY)}) -
                                   point("tile", {std::to_string(int(from.x)), std::to_string(int(from.y))});
        PushButton* handle = editor->getCircleMenu()->getButton(CircleMenuButtonMove);
        // The handle lies apart from the lamp's own tile, so the finger starts at the middle of
        // the handle and travels by delta instead of going to the target tile.
        const engine::Vec2 grip = handle->convertToWorldSpace(
            {handle->getContentSize().width / 2, handle->getContentSize().height / 2});
        lumicot::test::touchBegin(grip);
        stepFrames(1);
        for (int i = 1; i <= 4; ++i) {
            lumicot::test::touchMove(grip + delta * (float(i) / 4));
            stepFrames(1);
        }
        lumicot::test::touchEnd(grip + delta);
        stepFrames(1);
        // The position is checked after confirming, which also closes the selection before the
        // next row changes the zoom.
        tapNode(editor->getCircleMenu()->getButton(CircleMenuButtonConfirm));
        EXPECT_EQ(itemOf(kFloorLamp)->getPosition().x, row.toX);
        EXPECT_EQ(itemOf(kFloorLamp)->getPosition().y, row.toY);
        EXPECT_TRUE(consistent(editor));
    }
}

TEST_F(DecoSceneHandlesTest, TheCellSoundPlaysOncePerCellEvenWithEffectsOff)
{
    DecoScene* editor = open();
    ASSERT_NE(editor, nullptr);
    editor->scrollLayerClicked({}, {});
    // Effects are switched off before the lamp is lifted, yet the cell sounds below are still
    // expected.
    AudioEngine::getInstance()->setEnabled(false);
    DecorationSprite* lamp = lift(editor, kFloorLamp);
    ASSERT_NE(lamp, nullptr);
    // Drops whatever opening the editor and lifting the lamp have recorded, so only the drag is
    // counted.
    recorder->clearRecords();
    const engine::Vec2 start = point("tile", {"13", "9"});
    const engine::Vec2 next = point("tile", {"14", "9"});
    lumicot::test::touchBegin(start);
    stepFrames(1);
    // Within the same cell: nothing.
    for (float f : {0.05f, 0.1f, 0.15f}) {
        // The finger gets at most 15% of the way from tile (13, 9) to (14, 9), too little to
        // change cell.
        lumicot::test::touchMove(start + (next - start) * f);
        stepFrames(1);
    }
    EXPECT_EQ(cellSounds(), 0);
    // One cell over and back: twice.
    lumicot::test::touchMove(next);
    stepFrames(1);
    lumicot::test::touchMove(start);
    stepFrames(1);
    lumicot::test::touchEnd(start);
    stepFrames(1);
    // One sound for entering (14, 9) and one for returning to (13, 9); lifting the finger adds
    // none.
    EXPECT_EQ(cellSounds(), 2);
}

TEST_F(DecoSceneHandlesTest, MarkersShowTheOriginTheCurrentPlaceAndTheBlockedCells)
{
    DecoScene* editor = open();
    ASSERT_NE(editor, nullptr);
    editor->scrollLayerClicked({}, {});
    DecorationSprite* lamp = lift(editor, kFloorLamp);
    ASSERT_NE(lamp, nullptr);
    // A missing overlay or marker counts as not shown, so the checks at the end hold whether
    // finishing hides the markers or removes them. Only the first marker of a status is looked at.
    auto shown = [](ColorTileSprite* overlay, ColorTileStatus status) {
        engine::Node* marker = overlay ? overlay->getMarker(status, 0) : nullptr;
        return marker && marker->isVisible();
    };
    // Over the wardrobe at (15, 9): blocked.
    lumicot::test::touchBegin(point("tile", {"13", "9"}));
    stepFrames(1);
    lumicot::test::touchMove(point("tile", {"15", "9"}));
    stepFrames(1);
    ASSERT_NE(editor->getOriginOverlay(), nullptr);
    ASSERT_NE(editor->getCurrentOverlay(), nullptr);
    // The origin markers are ordered below the current ones, so the current place stays visible
    // where the two overlap.
    EXPECT_EQ(editor->getOriginOverlay()->getLocalZOrder(), -3);
    EXPECT_EQ(editor->getCurrentOverlay()->getLocalZOrder(), -2);
    EXPECT_TRUE(shown(editor->getOriginOverlay(), ColorTileOrigin));
    EXPECT_TRUE(shown(editor->getCurrentOverlay(), ColorTileWrong));
    EXPECT_FALSE(shown(editor->getCurrentOverlay(), ColorTileCurrent));
    // A free place: the current cell turns to the current colour (the later call wins).
    lumicot::test::touchMove(point("tile", {"16", "13"}));
    stepFrames(1);
    EXPECT_TRUE(shown(editor->getCurrentOverlay(), ColorTileCurrent));
    EXPECT_FALSE(shown(editor->getCurrentOverlay(), ColorTileWrong));
    lumicot::test::touchEnd(point("tile", {"16", "13"}));
    stepFrames(1);
    // Finishing hides every marker and the ring.
    editor->scrollLayerClicked({}, {});
    EXPECT_FALSE(shown(editor->getOriginOverlay(), ColorTileOrigin));
    EXPECT_FALSE(shown(editor->getCurrentOverlay(), ColorTileCurrent));
    EXPECT_FALSE(editor->getCircleMenu()->isVisible());
    EXPECT_TRUE(consistent(editor));
}

TEST_F(DecoSceneHandlesTest, ANewWallItemFacesItsWallAndCannotBeTurned)
{
    DecoScene* editor = open(true);
    ASSERT_NE(editor, nullptr);
    auto* clock = dynamic_cast<DecorationItem*>(ResTable::getInstance()->getDecorationMaterialById(100720001));
    ASSERT_TRUE(editor->addDecorationItemToRoom(clock));
    stepFrames(2);
    DecorationSprite* sprite = editor->getSelectedSprite();
    ASSERT_NE(sprite, nullptr);
    // Works out the expected wall from where the item was placed: x at least as large as y means
    // the wall that needs Rotation90, otherwise Rotation0. A clock at (12, 0) expects Rotation90,
    // one at (0, 7) Rotation0.
    const engine::Vec2 tile = sprite->getTouchStartTileRect().x >= sprite->getTouchStartTileRect().y
                                  ? engine::Vec2{1, 0}
                                  : engine::Vec2{0, 1};
    EXPECT_EQ(sprite->getTouchStartRotation(), tile.x == 1 ? Rotation90 : Rotation0);
    EXPECT_FALSE(editor->getCircleMenu()->isMenuButtonEnabled(CircleMenuButtonRotate));
    const DecorationRotation before = sprite->getRotation();
    // The disabled button is tapped as well, since its state alone doesn't prove that a touch has
    // no effect.
    tapNode(editor->getCircleMenu()->getButton(CircleMenuButtonRotate));
    EXPECT_EQ(sprite->getRotation(), before);
}

// The room-space rule on the real floor: all but `free` floor cells taken by a stranger's tag.
TEST_F(DecoSceneHandlesTest, FloorFurnitureNeedsItsFootprintAndOneCellToSpare)
{
    // `free` is the number of floor cells left empty, `added` whether the item should then be
    // accepted. The bed covers 6 cells and is refused with 7 free but accepted with 8, so the two
    // bed rows pin the limit from both sides. The flat rug goes in with a single free cell.
    struct Row {
        int id;
        int free;
        bool added;
    };
    // The bed is 3 × 2 × 1.3 (6 cells), the round rug flat.
    for (const Row& row : {Row{kBed, 7, false}, Row{kBed, 8, true}, Row{100600001, 1, true}}) {
        SCOPED_TRACE(std::to_string(row.id) + " with " + std::to_string(row.free) + " free");
        DecoScene* editor = open(true);
        ASSERT_NE(editor, nullptr);
        IsometricScene* room = editor->getIsometricScene();
        // Writes straight into the editor's live grid, so the space check in
        // addDecorationItemToRoom() sees the filled floor without any real furniture being added.
        auto& grid = const_cast<cv::Mat&>(room->getBaseGrid());
        const engine::Rect& floor = room->getFloorZone();
        // Counts down with each cell filled. Both loops test it, because ending the inner one
        // alone would let the outer go on to the next row of cells.
        int left = room->getEmptyTileCount();
        for (int y = int(floor.getMinY()); y < int(floor.getMaxY()) && left > row.free; ++y) {
            for (int x = int(floor.getMinX()); x < int(floor.getMaxX()) && left > row.free; ++x) {
                // Cells already taken are skipped, as they aren't part of the empty count. The
                // matrix is indexed row first, hence (y, x).
                if (grid.at<int>(y, x) != 0) continue;
                grid.at<int>(y, x) = 99999;
                --left;
            }
        }
        // Confirms that the room counts empty cells the way the loop filled them; otherwise the
        // row would test a different amount of space.
        ASSERT_EQ(room->getEmptyTileCount(), row.free);
        const std::size_t before = DecorationManager::getInstance()->getRoomItems().size();
        auto* record = dynamic_cast<DecorationItem*>(ResTable::getInstance()->getDecorationMaterialById(row.id));
        EXPECT_EQ(editor->addDecorationItemToRoom(record), row.added);
        EXPECT_EQ(DecorationManager::getInstance()->getRoomItems().size(), before + (row.added ? 1 : 0));
        // The no-space toast must appear exactly when the item is refused: a toast on success
        // fails, and so does a silent refusal.
        EXPECT_EQ(toastText() == DecoScene::kTextNoSpace, !row.added);
        // A toast left from a refused row would be read as the answer to the next one.
        Toast::dismiss();
        // The editor is taken down before the room content is loaded again. The reload removes
        // what this row added, so each row starts from the same starter room.
        lumicot::test::resetDirector();
        DecorationManager::getInstance()->loadVisitRoom();
    }
}

// A package the server refuses: one request, the toast, the busy layer gone, nothing added.
TEST_F(DecoSceneHandlesTest, AFailedPackageDownloadAddsNothing)
{
    testing_support::LoopbackServer server;
    server.serve("/packages/100299997.zip", "missing", 404);
    server.start();
    DecoScene* editor = open(true);
    ASSERT_NE(editor, nullptr);
    // A record built by hand rather than taken from ResTable, so the package address can point at
    // this test's server. The RefPtr keeps it alive until the download has ended.
    engine::RefPtr<MaterialBase> served(MaterialBase::create());
    served->setId(100299997);
    // Not internal and with a package address, so tapping the card has to fetch the package first.
    served->setInternal(false);
    served->setPackageUrl(server.url("/packages/100299997.zip"));
    editor->reloadData({served});
    stepFrames(1);
    const std::size_t before = DecorationManager::getInstance()->getRoomItems().size();
    tapNode(editor->cardButton(0));
    // Steps one frame per poll so the editor can handle the answer when it arrives. The toast
    // marks the end of the attempt, and the checks below rely on having waited for it.
    EXPECT_TRUE(testing_support::pumpUntil([&] {
        stepFrames(1);
        return toastText() == DecoScene::kTextDownloadFailed;
    }));
    EXPECT_FALSE(editor->isBusy());
    // A single request up to the toast: the refusal isn't retried first.
    EXPECT_EQ(server.hits("/packages/100299997.zip"), 1);
    EXPECT_EQ(DecorationManager::getInstance()->getRoomItems().size(), before);
}

} // namespace
