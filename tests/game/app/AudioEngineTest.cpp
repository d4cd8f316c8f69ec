// Sound switches, the walk loop and the buttons' shared silence, against the recording backend.
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/platform/UserDefault.h"
#include "game/app/AudioEngine.h"
#include "game/app/ButtonSound.h"
#include "game/app/SettingsKeys.h"
#include "game/app/SharedTexts.h"
#include "tests/game/app/RecordingAudio.h"

#include <gtest/gtest.h>

namespace {

using engine::RecordingAudioBackend;
using Call = RecordingAudioBackend::Call;

// Checks the sound switches and the looped walk effect by what reaches a recording backend, so
// nothing has to be heard. Each test starts with installed audio and ends with it removed;
// restart() rebuilds the settings and the engine to show which switches persist. Calls appear in
// the recorder's records, while its playing lists show what still runs after loops are replaced or
// stopped.
class AudioEngineTest : public ::testing::Test, protected RecordingAudio {
protected:
    void SetUp() override { installAudio({kSoundWalk, kSoundButtonClick, kSoundRoomEnter, "music.mp3"}); }
    void TearDown() override { uninstallAudio(); }
    // A new process: settings re-read, a fresh audio singleton.
    AudioEngine* restart()
    {
        // Both singletons go, so a switch the new engine reports must have outlived the old
        // settings object. An engine pointer taken before this call must not be used after it.
        AudioEngine::destroyInstance();
        engine::UserDefault::destroyInstance();
        return AudioEngine::getInstance();
    }
    // Counts by path and loop flag instead of by the engine's id, so a loop the engine has lost
    // track of would still be found.
    size_t walkLoopsPlaying() const
    {
        size_t count = 0;
        for (const auto& [id, effect] : recorder_->playingEffects()) {
            if (effect.loop && effect.path == content_ / kSoundWalk) ++count;
        }
        return count;
    }
};

TEST_F(AudioEngineTest, DefaultsAreEffectsOnMusicOff)
{
    auto* audio = AudioEngine::getInstance();
    EXPECT_TRUE(audio->isEnabled());
    EXPECT_FALSE(audio->isBackgroundEnabled());
    // An id of 0 stands for no running effect; ids of started effects are 1 or more.
    EXPECT_EQ(audio->getWalkEffectId(), 0u);
    EXPECT_EQ(audio->getShineEffectId(), 0u);
}

TEST_F(AudioEngineTest, TwoWalkStartsLeaveExactlyOneLoop)
{
    auto* audio = AudioEngine::getInstance();
    audio->playWalkEffect();
    unsigned first = audio->getWalkEffectId();
    audio->playWalkEffect();
    unsigned second = audio->getWalkEffectId();
    EXPECT_GE(first, 1u);
    // The second start gets an id of its own, and the checks after it show that the kept id
    // belongs to the one loop still running. Otherwise stopWalkEffect would leave a loop playing.
    EXPECT_NE(first, second);
    EXPECT_EQ(walkLoopsPlaying(), 1u);
    EXPECT_EQ(recorder_->playingEffects().count(second), 1u);

    audio->stopWalkEffect();
    EXPECT_EQ(walkLoopsPlaying(), 0u);
    EXPECT_EQ(audio->getWalkEffectId(), 0u);
}

TEST_F(AudioEngineTest, StoppingWalkWithNonePlayingDoesNothing)
{
    auto* audio = AudioEngine::getInstance();
    audio->stopWalkEffect();
    audio->stopShineEffect();
    // Even a stop request would be recorded, so an empty list means the engine returned before
    // reaching the backend.
    EXPECT_TRUE(recorder_->records().empty());
}

TEST_F(AudioEngineTest, EffectsStoredOffPlayNothingAndSilenceButtons)
{
    // Stored before restart(), so the new engine has to pick the value up from the settings and
    // not from a setEnabled call.
    engine::UserDefault::getInstance()->setBoolForKey(AUDIO_ENABLED_CONFIG, false);
    auto* audio = restart();
    ButtonSound::resetFromSettings(); // what every new button does

    EXPECT_FALSE(audio->isEnabled());
    EXPECT_EQ(audio->playEffect(kSoundButtonClick), 0u);
    audio->playWalkEffect();
    audio->playRoomEnterEffect();
    audio->playShineEffect();
    EXPECT_EQ(ButtonSound::playClick(kSoundButtonClick), 0u);
    EXPECT_TRUE(recorder_->records().empty());

    // Switching on from the settings makes buttons audible at once.
    audio->setEnabled(true);
    EXPECT_GE(ButtonSound::playClick(kSoundButtonClick), 1u);
    audio->playRoomEnterEffect();
    // Exactly one, because the room sound requested while effects were off was dropped and is not
    // played later.
    EXPECT_EQ(recorder_->countEffectsPlayed(kSoundRoomEnter), 1u);
    EXPECT_TRUE(restart()->isEnabled());
}

TEST_F(AudioEngineTest, SwitchingEffectsOffStopsTheWalkAndPersists)
{
    auto* audio = AudioEngine::getInstance();
    audio->playWalkEffect();
    ASSERT_EQ(walkLoopsPlaying(), 1u);
    audio->setEnabled(false);
    EXPECT_EQ(walkLoopsPlaying(), 0u);
    EXPECT_TRUE(ButtonSound::isSilent());
    // The default given here is true, so a missing key would read as true and fail; only a stored
    // false passes.
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey(AUDIO_ENABLED_CONFIG, true));
    EXPECT_FALSE(restart()->isEnabled());
}

TEST_F(AudioEngineTest, MusicPlaysOnlyWhenEnabledAndStopsWhenSwitchedOff)
{
    auto* audio = AudioEngine::getInstance();
    audio->playBackgroundMusic("music.mp3", true);
    EXPECT_TRUE(recorder_->playingMusic().empty());

    audio->setBackgroundEnabled(true);
    // The request made while music was off played nothing, so the test asks again after switching
    // on.
    audio->playBackgroundMusic("music.mp3", true);
    EXPECT_EQ(recorder_->playingMusic(), content_ / "music.mp3");

    audio->setBackgroundEnabled(false);
    EXPECT_TRUE(recorder_->playingMusic().empty());
    EXPECT_EQ(recorder_->records().back().call, Call::StopMusic);
    EXPECT_FALSE(restart()->isBackgroundEnabled());
}

TEST_F(AudioEngineTest, RoomEnterPlaysOnceWithoutLoop)
{
    AudioEngine::getInstance()->playRoomEnterEffect();
    ASSERT_EQ(recorder_->records().size(), 1u);
    EXPECT_EQ(recorder_->records()[0].path, content_ / kSoundRoomEnter);
    EXPECT_FALSE(recorder_->records()[0].loop);
    // A one-shot leaves a record but no entry among the playing effects, so tests look for it in
    // the records.
    EXPECT_TRUE(recorder_->playingEffects().empty());
}

TEST_F(AudioEngineTest, ShineLoopHasNoFileAndStaysSilent)
{
    auto* audio = AudioEngine::getInstance();
    // Effects are on by default here, so the silence does not come from the switch.
    audio->playShineEffect();
    EXPECT_EQ(audio->getShineEffectId(), 0u);
    EXPECT_TRUE(recorder_->records().empty());
}

} // namespace
