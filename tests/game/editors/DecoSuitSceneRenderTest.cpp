// The suit preview drawn on the machine's renderer: the retry dialog over the dimmed loading
// screen, then the suit's room with its buttons. Frames go to <build>/test-output/editor/.
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "game/app/DialogLayer.h"
#include "game/app/PushButton.h"
#include "game/editors/DecoSuitScene.h"
#include "game/room/IsometricScene.h"
#include "tests/game/editors/SuitPreviewWorld.h"
#include "tests/support/RenderHarness.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using suittest::SuitPreviewWorld;

class DecoSuitSceneRenderTest : public lumicot::test::RenderTest {
protected:
    void TearDown() override
    {
        world_.reset();
        RenderTest::TearDown();
    }
    std::string shot(const std::string& name)
    {
        const std::string dir = std::string(LUMICOT_BINARY_DIR) + "/test-output/editor/";
        std::filesystem::create_directories(dir);
        const std::string path = dir + name + "-" + harness.renderer().getBackendName() + ".png";
        EXPECT_TRUE(harness.renderer().saveScreenshot(path));
        return path;
    }
    std::unique_ptr<SuitPreviewWorld> world_;
    suittest::RecordingDelegate delegate_;
};

TEST_F(DecoSuitSceneRenderTest, RetryDialogOverTheLoadingScreenThenTheSuitsRoom)
{
    ASSERT_TRUE(harness.ok());
    world_ = std::make_unique<SuitPreviewWorld>();
    engine::RefPtr<DecorationSuit> suit = SuitPreviewWorld::servedSuit();
    ASSERT_TRUE(suit);
    const std::string missing = suittest::kServedMembers[1];
    world_->setMissing(missing, true);
    world_->hold(suittest::kServedMembers[0]);
    DecoSuitScene* preview = world_->open(suit.get(), &delegate_);
    ASSERT_NE(preview, nullptr);
    const engine::Size window = engine::Director::getInstance()->getVisibleSize();
    // While the first package is on its way: the loading screen alone, no armature.
    showFrame();
    shot("suit-loading");
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(20, window.height - 20), (engine::Color4B{163, 195, 49, 255}), 12);
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(window.width / 2, window.height / 2 + 100),
                      (engine::Color4B{163, 195, 49, 255}), 12);
    world_->release(suittest::kServedMembers[0]);
    ASSERT_TRUE(SuitPreviewWorld::settle([&] { return preview->getDialog() != nullptr; }));
    lumicot::test::stepFrames(60); // the dialog's entrance
    showFrame();
    shot("suit-failure");
    // The loading screen's green, dimmed by half by the black layer, around the dialog.
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(20, window.height - 20), (engine::Color4B{81, 97, 24, 255}), 12);
    // The dialog's panel stands upright in the middle.
    EXPECT_FALSE(lumicot::test::near(harness.pixelAtDesign(window.width / 2, window.height / 2),
                                     engine::Color4B{81, 97, 24, 255}, 12));
    DialogLayer* dialog = preview->getDialog();
    EXPECT_NEAR(dialog->getRotation(), 0, 0.5);
    EXPECT_EQ(dialog->getCancelButton(), nullptr);

    world_->setMissing(missing, false);
    SuitPreviewWorld::press(dialog->getDoneButton());
    ASSERT_TRUE(SuitPreviewWorld::settle([&] { return preview->getButtonPanel()->isVisible(); }));
    lumicot::test::stepFrames(5);
    showFrame();
    shot("suit-room");
    // No dimming is left; the two buttons sit either side of the middle at the bottom.
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(20, window.height - 20), (engine::Color4B{163, 195, 49, 255}), 12);
    for (PushButton* button : {preview->getApplyButton(), preview->getCancelButton()}) {
        const engine::Rect box = button->getBoundingBox();
        const engine::Color4B at = harness.pixelAtDesign(box.getMidX(), box.getMidY());
        EXPECT_FALSE(lumicot::test::near(at, engine::Color4B{163, 195, 49, 255}, 20)) << "a button is drawn there";
    }
    EXPECT_LT(preview->getApplyButton()->getBoundingBox().getMaxX(), window.width / 2 + 1);
    EXPECT_GT(preview->getCancelButton()->getBoundingBox().getMinX(), window.width / 2 + 39);
    // The room's floor fills the middle of the screen.
    const engine::Color4B middle = harness.pixelAtDesign(window.width / 2, window.height / 2 - 60);
    EXPECT_FALSE(lumicot::test::near(middle, engine::Color4B{163, 195, 49, 255}, 20)) << lumicot::test::describe(middle);
}

// A suit without a floor covering: the room it leaves shows the default floor, in the preview
// and once applied (no covering in the room content, so every rebuild takes the default).
TEST_F(DecoSuitSceneRenderTest, SuitWithoutFloorCoveringShowsTheDefaultFloor)
{
    ASSERT_TRUE(harness.ok());
    const engine::Size window = engine::Director::getInstance()->getVisibleSize();
    const engine::Vec2 floorPoint{window.width / 2, window.height / 2 - 150};
    auto floorColour = [&](int floorId, bool apply) {
        world_.reset();
        lumicot::test::resetDirector();
        engine::Director::getInstance()->setRenderer(&harness.renderer());
        world_ = std::make_unique<SuitPreviewWorld>();
        std::string items = SuitPreviewWorld::item(100110001, 2, 0, 0) + "," + SuitPreviewWorld::item(100220003, 2, 11, 16);
        if (floorId) items = SuitPreviewWorld::item(floorId, 2, 0, 0) + "," + items;
        engine::RefPtr<DecorationSuit> suit = SuitPreviewWorld::suitOf(items);
        DecoSuitScene* preview = suit ? world_->open(suit.get(), &delegate_) : nullptr;
        if (!preview) return engine::Color4B{};
        showFrame();
        const engine::Color4B colour = harness.pixelAtDesign(floorPoint.x, floorPoint.y);
        if (apply) {
            shot("suit-default-floor");
            SuitPreviewWorld::press(preview->getApplyButton());
            lumicot::test::stepFrames(2);
        }
        return colour;
    };
    const engine::Color4B blue = floorColour(100120002, false);
    const engine::Color4B standard = floorColour(IsometricScene::kDefaultFloorId, false);
    const engine::Color4B none = floorColour(0, true);
    EXPECT_COLOR_NEAR(none, standard, 6);
    EXPECT_FALSE(lumicot::test::near(blue, standard, 20)) << "the probe point lies on the floor";
    EXPECT_TRUE(world_->previewGone());
    EXPECT_EQ(DecorationManager::getInstance()->getRoomItemForFloor(), nullptr);
    EXPECT_EQ(DecorationManager::getInstance()->getRoomItems().size(), 2u);
}

} // namespace
