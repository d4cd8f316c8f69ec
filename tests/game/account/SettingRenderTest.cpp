// The settings panel drawn for real: the sound switch's on and off pictures differ where the
// switch lies, and the pictures are written out to be looked at.
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "game/account/EnvironmentScene.h"
#include "game/account/SettingScene.h"
#include "game/app/AudioEngine.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Draws the settings panels with the real content and tells a switch's pictures apart by their
// pixels. The fixture points file lookups at the content folder and writing at a scratch
// directory; switchPixels() samples a button from the drawn frame and shot() writes the whole
// frame out. A click shows in the samples only after another showFrame, so each test goes click,
// draw, sample.
class SettingRenderTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        files_ = engine::FileUtils::getInstance();
        savedPaths_ = files_->getSearchPaths();
        files_->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        files_->setWritablePath(dir_.path());
        // Dropped once the scratch path is set, so the settings are not carried over from an
        // earlier test.
        engine::UserDefault::destroyInstance();
        scene_ = engine::Scene::create();
        showFrame(scene_.get());
    }
    void TearDown() override
    {
        files_->setSearchPaths(savedPaths_);
        RenderTest::TearDown();
        // The tests flip switches, so the settings instance must not reach the next test.
        engine::UserDefault::destroyInstance();
    }
    void shot(const std::string& name)
    {
        const engine::Image& frame = harness.readBack();
        const uint8_t* data = frame.getData();
        // Four bytes a pixel: 640 by 480 makes 1,228,800. The cast comes first so that the product
        // is worked out in size_t.
        std::vector<uint8_t> rgba(data, data + size_t(harness.width()) * harness.height() * 4);
        lumicot::test::writePng(name + ".png", rgba, harness.width(), harness.height());
        // To look at the panel: LUMICOT_SHOTS_DIR keeps a copy after the scratch directory goes.
        if (const char* keep = std::getenv("LUMICOT_SHOTS_DIR")) {
            engine::RefPtr<engine::Image> image = engine::Image::create();
            // A failed ASSERT leaves only this helper; the test calling it runs on, marked as
            // failed.
            ASSERT_TRUE(image->initWithRawData(rgba.data(), harness.width(), harness.height()));
            EXPECT_TRUE(image->saveToFile(std::string(keep) + "/" + name + ".png"));
        }
    }
    std::vector<uint8_t> switchPixels(engine::ui::Button* button)
    {
        const engine::Size size = button->getContentSize();
        // The grid offsets are added to this corner in design units, so the button is taken to be
        // drawn unscaled.
        const engine::Vec2 origin = button->convertToWorldSpace({0, 0});
        std::vector<uint8_t> pixels;
        // Samples every fourth point, 4 in from the edges: an 80 by 40 button gives 18 by 8
        // points, or 432 bytes. A button 8 or less in either direction gives none, and two empty
        // samples compare as equal.
        for (int y = 4; y < size.height - 4; y += 4)
            for (int x = 4; x < size.width - 4; x += 4) {
                const engine::Color4B c = harness.pixelAtDesign(origin.x + x, origin.y + y);
                pixels.insert(pixels.end(), {c.r, c.g, c.b});
            }
        return pixels;
    }

    testing_support::TempDirectory dir_;
    engine::FileUtils* files_ = nullptr;
    std::vector<std::string> savedPaths_;
    engine::RefPtr<engine::Scene> scene_;
};

TEST_F(SettingRenderTest, SoundSwitchPicturesDiffer)
{
    // Set before the panel is created, so the first picture is the "on" one whatever was stored.
    AudioEngine::getInstance()->setEnabled(true);
    SettingScene* panel = SettingScene::create();
    ASSERT_NE(panel, nullptr);
    scene_->addChild(panel);
    showFrame();
    shot("settings_main_sound_on");
    engine::ui::Button* sound = panel->getButton(SettingScene::kSoundTag);
    ASSERT_NE(sound, nullptr);
    const std::vector<uint8_t> on = switchPixels(sound);
    panel->audioButtonClicked();
    showFrame();
    shot("settings_main_sound_off");
    // One differing sample is enough to pass.
    EXPECT_NE(switchPixels(sound), on);
    panel->feedBackButtonClicked();
    showFrame();
    shot("settings_feedback");
}

// Each developer switch shows the sound switch's off picture once flipped, and the on picture
// again when flipped back.
TEST_F(SettingRenderTest, DeveloperSwitchPicturesFollowTheirKeys)
{
    EnvironmentScene* developer = EnvironmentScene::create();
    ASSERT_NE(developer, nullptr);
    scene_->addChild(developer);
    // Pairs each button's tag with the handler called directly in place of a tap.
    const std::pair<int, void (EnvironmentScene::*)()> switches[] = {
        {EnvironmentScene::kAnnouncementTag, &EnvironmentScene::announcement_clicked},
        {EnvironmentScene::kForceUpdateTag, &EnvironmentScene::forceUpdate_clicked},
        {EnvironmentScene::kNetworkTag, &EnvironmentScene::nexo_clicked}};
    // Every switch is flipped three times, to off, back to on and to off again, so all three are
    // off for the picture after the loop.
    for (const auto& [tag, click] : switches) {
        SCOPED_TRACE(tag);
        engine::ui::Button* button = developer->getButton(tag);
        ASSERT_NE(button, nullptr);
        showFrame();
        const std::vector<uint8_t> on = switchPixels(button);
        (developer->*click)();
        showFrame();
        const std::vector<uint8_t> off = switchPixels(button);
        EXPECT_NE(off, on);
        (developer->*click)();
        showFrame();
        // Asks for an exact match, so a switch that changes its picture but does not fully return
        // fails here.
        EXPECT_EQ(switchPixels(button), on);
        (developer->*click)();
    }
    showFrame();
    shot("settings_developer_all_off");
}

} // namespace
