// The push button's click: played when a touch that began on it ends, before its handler,
// silenced by the shared switch that each new button resets from the settings.
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/AudioEngine.h"
#include "game/app/ButtonSound.h"
#include "game/app/PushButton.h"
#include "game/app/SettingsKeys.h"
#include "tests/game/app/RecordingAudio.h"
#include "tests/support/EngineTest.h"

namespace {

using engine::RecordingAudioBackend;
using Strings = std::vector<std::string>;

class PushButtonTest : public lumicot::test::EngineTest, protected RecordingAudio {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        installAudio({"FX_click_st.mp3", "ui16_knock.mp3"}, {std::string(LUMICOT_FIXTURES_DIR) + "/ui"});
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        lumicot::test::stepFrames(1);
    }
    void TearDown() override
    {
        uninstallAudio();
        EngineTest::TearDown();
    }
    // A 40 × 20 button centred at (200, 200) whose handler notes how many clicks had sounded.
    PushButton* addButton()
    {
        PushButton* button = PushButton::create("button_normal.png");
        button->setPosition(200, 200);
        button->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
            if (type == engine::ui::Widget::TouchEventType::ENDED)
                log_.push_back("handler after " + std::to_string(clicks()) + " clicks");
        });
        scene_->addChild(button);
        return button;
    }
    size_t clicks(const char* name = "FX_click_st.mp3") const { return recorder_->countEffectsPlayed(name); }

    engine::Scene* scene_ = nullptr;
    Strings log_;
};

TEST_F(PushButtonTest, ClickSoundsOnceBeforeTheHandler)
{
    PushButton* button = addButton();
    EXPECT_EQ(button->getRingBell(), "FX_click_st.mp3");
    lumicot::test::tap({200, 200});
    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(log_, (Strings{"handler after 1 clicks"}));
    const auto& played = recorder_->records().back();
    EXPECT_FALSE(played.loop);
    // A touch that began elsewhere and ends on the button plays nothing.
    lumicot::test::touchBegin({500, 500});
    lumicot::test::touchEnd({200, 200});
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(PushButtonTest, NoClickWithTheSettingOffAndAudibleAtOnceWhenSwitchedOn)
{
    engine::UserDefault::getInstance()->setBoolForKey(AUDIO_ENABLED_CONFIG, false);
    PushButton* button = addButton(); // construction reads the setting: silent
    EXPECT_TRUE(PushButton::isSilent());
    lumicot::test::tap({200, 200});
    EXPECT_EQ(clicks(), 0u);
    EXPECT_EQ(log_.size(), 1u); // the handler still runs

    AudioEngine::getInstance()->setEnabled(true);
    lumicot::test::tap({200, 200});
    EXPECT_EQ(clicks(), 1u);
    (void)button;
}

TEST_F(PushButtonTest, RingBellPerButtonAndEmptyIsSilent)
{
    PushButton* button = addButton();
    button->setRingBell("ui16_knock.mp3");
    lumicot::test::tap({200, 200});
    EXPECT_EQ(clicks("ui16_knock.mp3"), 1u);
    EXPECT_EQ(clicks(), 0u);
    button->setRingBell("");
    lumicot::test::tap({200, 200});
    EXPECT_EQ(recorder_->records().size(), 1u);
    // A new button resets the shared switch from the settings (sound on by default).
    PushButton::setSilent(true);
    PushButton::create();
    EXPECT_FALSE(PushButton::isSilent());
}

TEST_F(PushButtonTest, LayoutFilesBuildPushButtons)
{
    PushButton::installAsLayoutButton();
    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile("all_widgets.json");
    engine::ui::LayoutReader::setButtonFactory(nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_NE(dynamic_cast<PushButton*>(root->seekWidgetByTag(3)), nullptr);
}

} // namespace
