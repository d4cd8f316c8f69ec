// The room share panel's snapshot of the editor's room after a save: the furniture is in the
// picture, and the room goes on showing it afterwards. Pictures go to <build>/test-output/share/.
#include "tests/game/editors/DecoSceneFixture.h"
#include "tests/support/TempDirectory.h"

#include "engine/base/MainThread.h"
#include "engine/render/Image.h"
#include "game/account/RoomShareScene.h"
#include "game/account/SocialScreenHooks.h"
#include "game/account/UploadH5Manager.h"

#include <cmath>
#include <cstdlib>

namespace decotest {
namespace {

// Compares the share panel's picture with the room it was taken from. snapshot() has a fresh panel
// draw the editor's scroll layer and reads the preview file back, inSnapshot() works out where a
// world point falls in that picture, and patchDifference() compares two pictures around such a
// point. The first test takes the room with and without its bed; the second goes through the
// editor's own save and checks that the sprites on screen outlive it. The layer is only lent to
// the panel, so each test also checks the room afterwards.
class RoomSnapshotTest : public DecoSceneTest {
protected:
    void SetUp() override
    {
        DecoSceneTest::SetUp();
        // Set after the base's SetUp so that this path is the one that holds; the preview file is
        // looked for in the same directory.
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
    }
    void TearDown() override
    {
        DecoSceneTest::TearDown();
        // Dropped so that the next test begins with a new instance.
        UploadH5Manager::destroyInstance();
    }

    // The snapshot of the room as the panel makes it, read back from the preview file.
    engine::RefPtr<engine::Image> snapshot(DecoScene* editor, const std::string& keepAs)
    {
        // Without this a picture left by an earlier call could be read as the new one; the first
        // test takes two in a row. Removing a file that is not there does no harm.
        std::filesystem::remove(dir / RoomShareScene::kPreviewFile);
        engine::RefPtr<RoomShareScene> panel = RoomShareScene::create();
        if (!panel) return nullptr;
        panel->generateSnap(editor->getScrollLayer());
        // A frame and a drain of the queue come before the read, so work put off to either is done
        // when the file is opened.
        stepFrames(1);
        engine::drainMainThreadQueue();
        engine::RefPtr<engine::Image> image(engine::Image::create());
        // A missing or unreadable preview gives null, which the callers assert on.
        if (!image->initWithImageFile(dir / RoomShareScene::kPreviewFile)) return nullptr;
        const std::string out = std::string(LUMICOT_BINARY_DIR) + "/test-output/share/";
        std::filesystem::create_directories(out);
        image->saveToFile(out + keepAs);
        return image;
    }

    // Where a world point lands in the snapshot (top-down rows), by the lent layer's snapshot
    // placement.
    static engine::Vec2 inSnapshot(engine::Node* room, const engine::Vec2& world)
    {
        // Has to come before the room is moved, as the world point refers to its placement on
        // screen.
        const engine::Vec2 local = room->convertToNodeSpace(world);
        const float scaleX = room->getScaleX(), scaleY = room->getScaleY();
        const engine::Vec2 position = room->getPosition();
        // Borrowed for the one transform below and put back after it. With no anchor offset, local
        // (1600, 1200) becomes x = 720 - 680 = 40 and y = 540 - 368 = 172.
        room->setScale(0.45f);
        room->setPosition({-680, -368});
        const engine::Vec2 p = room->getNodeToParentTransform().apply(local);
        // Restored axis by axis, because setScale overwrote both and they may have differed.
        room->setScaleX(scaleX);
        room->setScaleY(scaleY);
        room->setPosition(position);
        // Turns the upward y into a row counted from the top: y 172 becomes row 309.
        return {p.x, 481 - p.y};
    }

    // The mean difference of the colour channels over a 7 × 7 patch around `at`.
    static double patchDifference(const engine::Image& a, const engine::Image& b, const engine::Vec2& at)
    {
        // Averages 49 pixels of four channels, 196 samples in all. Three channels that differ by
        // 40 and a fourth that is equal give 30.
        double sum = 0;
        int n = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                // Reads up to 3 pixels to each side with no bounds check, so the caller must keep
                // the point that far inside both pictures.
                const uint32_t pa = a.pixelAt(int(at.x) + dx, int(at.y) + dy);
                const uint32_t pb = b.pixelAt(int(at.x) + dx, int(at.y) + dy);
                for (int shift : {0, 8, 16, 24}) {
                    // Each channel becomes an int before the subtraction; unsigned values would
                    // wrap when the second is larger.
                    sum += std::abs(int((pa >> shift) & 0xff) - int((pb >> shift) & 0xff));
                    ++n;
                }
            }
        return sum / n;
    }

    testing_support::TempDirectory dir;
};

TEST_F(RoomSnapshotTest, TheSnapshotShowsTheFurnitureWhereTheRoomShowsIt)
{
    DecoScene* editor = open();
    ASSERT_NE(editor, nullptr);
    editor->scrollLayerClicked({}, {});
    DecorationSprite* bed = spriteOf(editor, kBed);
    ASSERT_NE(bed, nullptr);
    const engine::Size& size = bed->getContentSize();
    const engine::Vec2 at =
        inSnapshot(editor->getScrollLayer(), bed->convertToWorldSpace({size.width / 2, size.height / 2}));
    // The margins keep the whole patch inside the picture: the furthest pixel read is column 638,
    // row 479.
    ASSERT_TRUE(at.x > 3 && at.x < 636 && at.y > 3 && at.y < 477) << "the bed lies inside the picture";

    engine::RefPtr<engine::Image> withBed = snapshot(editor, "room-with-bed.png");
    ASSERT_TRUE(withBed);
    ASSERT_EQ(spriteOf(editor, kBed), bed) << "the room keeps its sprites through the snapshot";
    EXPECT_TRUE(bed->isVisible());

    // The bed's visibility is the only thing changed between the two pictures, so a difference at
    // its place comes from the bed.
    bed->setVisible(false);
    engine::RefPtr<engine::Image> bare = snapshot(editor, "room-without-bed.png");
    ASSERT_TRUE(bare);
    // The limit is a mean over four channels: a change of 30 in three of them gives 22.5 and
    // passes.
    EXPECT_GT(patchDifference(*withBed, *bare, at), 20.0) << "the bed is drawn in the snapshot at its place";
    EXPECT_FALSE(bed->isVisible()) << "the snapshot draws the room as it stands";
}

TEST_F(RoomSnapshotTest, ASavedRoomStaysFurnishedBehindTheSharePanel)
{
    installSocialScreenHooks();
    DecoScene* editor = open(true);
    ASSERT_NE(editor, nullptr);
    auto* stool = dynamic_cast<DecorationItem*>(ResTable::getInstance()->getDecorationMaterialById(kStool));
    ASSERT_TRUE(editor->addDecorationItemToRoom(stool));
    stepFrames(2);
    editor->scrollLayerClicked({}, {});
    // Counted after the stool is in, so the number includes the piece just added.
    const std::size_t shown = editor->getIsometricScene()->getObjectSprites().size();
    DecorationSprite* bed = spriteOf(editor, kBed);
    ASSERT_NE(bed, nullptr);
    bed->setName("on screen before the save"); // a rebuilt sprite would not carry it
    tapNode(editor->getWidget(DecoScene::kSaveTag));
    // The answer to the save is raised by hand straight after the tap.
    ResponseDispatcher::notify(EVENT_ROOM_UPDATE, ResponseInfo{0, 0, 0});
    stepFrames(3);
    engine::drainMainThreadQueue();
    engine::RefPtr<engine::Image> picture(engine::Image::create());
    // snapshot() is not used here and the directory is new for this test, so a readable file shows
    // that the save itself made the picture.
    ASSERT_TRUE(picture->initWithImageFile(dir / RoomShareScene::kPreviewFile));
    const std::string out = std::string(LUMICOT_BINARY_DIR) + "/test-output/share/";
    std::filesystem::create_directories(out);
    picture->saveToFile(out + "room-after-save.png");
    // The count catches lost or doubled sprites; the name check below catches a room rebuilt with
    // the same number.
    EXPECT_EQ(editor->getIsometricScene()->getObjectSprites().size(), shown);
    DecorationSprite* after = spriteOf(editor, kBed);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->getName(), "on screen before the save") << "the sprites on screen are the ones from before";
    // The lent layer must be back under the editor, or the room would be gone from its screen.
    EXPECT_EQ(editor->getScrollLayer()->getParent(), editor);
}

} // namespace
} // namespace decotest
