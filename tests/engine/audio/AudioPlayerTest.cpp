// Effect ids, name resolution and the two backends (the mixer one on SDL's dummy driver).
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/SdlMixerBackend.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

namespace {

using engine::AudioPlayer;
using engine::RecordingAudioBackend;
using Call = RecordingAudioBackend::Call;

// A short silent 16-bit mono PCM WAV file.
void writeSilentWav(const std::string& path)
{
    // 800 samples at 8000 per second last a tenth of a second.
    const uint32_t samples = 800, rate = 8000;
    std::ofstream out(path, std::ios::binary);
    // Both helpers copy the number's bytes as they lie in memory. WAV numbers are little-endian,
    // so this relies on a little-endian host.
    auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // The size field leaves out its own 8-byte chunk header: 36 + 1600 = 1636 for a file of 1644
    // bytes.
    out.write("RIFF", 4); u32(36 + samples * 2); out.write("WAVE", 4);
    // In order: chunk length 16, PCM, one channel, sample rate, 16000 bytes per second, 2 bytes
    // per sample frame, 16 bits per sample. The byte rate and frame size must change along with
    // the sample format.
    out.write("fmt ", 4); u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    out.write("data", 4); u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) u16(0);
}

// Gives each test its own directory of sounds and a fresh recording backend. The player and the
// file utilities are shared by the whole process, so whatever is set here must be undone
// afterwards.
class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPaths_ = engine::FileUtils::getInstance()->getSearchPaths();
        // The temporary directory becomes the only search path, so a name that is missing there
        // cannot be found elsewhere.
        engine::FileUtils::getInstance()->setSearchPaths({dir_.path()});
        writeSilentWav(dir_ / "effect_walk.mp3");
        writeSilentWav(dir_ / "FX_click_st.mp3");
        auto backend = std::make_unique<RecordingAudioBackend>();
        // Taken before the move, since the player owns the backend from then on. The pointer must
        // not be used once a test installs another backend.
        recorder_ = backend.get();
        AudioPlayer::getInstance()->setBackend(std::move(backend));
    }
    void TearDown() override
    {
        AudioPlayer::getInstance()->setBackend(nullptr);
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
    }

    testing_support::TempDirectory dir_;
    RecordingAudioBackend* recorder_ = nullptr;
    std::vector<std::string> savedPaths_;
};

// Ids count calls and not files: the same click sound gets 1 and then 3. They start at 1 because
// each test has a new backend.
TEST_F(AudioPlayerTest, EffectIdsAreUniqueFromOneAndResolvedThroughSearchPaths)
{
    auto* player = AudioPlayer::getInstance();
    unsigned first = player->playEffect("FX_click_st.mp3");
    unsigned second = player->playEffect("effect_walk.mp3", true);
    unsigned third = player->playEffect("FX_click_st.mp3");
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(third, 3u);
    ASSERT_EQ(recorder_->records().size(), 3u);
    EXPECT_EQ(recorder_->records()[1].path, dir_ / "effect_walk.mp3");
    EXPECT_TRUE(recorder_->records()[1].loop);
    // The count is asked for by bare file name, although the records hold full paths.
    EXPECT_EQ(recorder_->countEffectsPlayed("FX_click_st.mp3"), 2u);
}

// Zero is the id for no effect. The empty record list shows that neither the unresolved names nor
// the stop of id 0 got as far as the backend.
TEST_F(AudioPlayerTest, EmptyOrMissingFilePlaysNothingAndYieldsZero)
{
    auto* player = AudioPlayer::getInstance();
    EXPECT_EQ(player->playEffect(""), 0u);
    EXPECT_EQ(player->playEffect("shine_missing.mp3", true), 0u);
    player->playBackgroundMusic("", true);
    player->playBackgroundMusic("missing_music.mp3", true);
    player->stopEffect(0);
    EXPECT_TRUE(recorder_->records().empty());
}

TEST_F(AudioPlayerTest, RecorderKeepsLoopsAudibleUntilStopped)
{
    auto* player = AudioPlayer::getInstance();
    unsigned loop = player->playEffect("effect_walk.mp3", true);
    player->playEffect("FX_click_st.mp3", false);
    // The one-shot click is recorded but does not count as playing; only the loop does.
    ASSERT_EQ(recorder_->playingEffects().size(), 1u);
    EXPECT_EQ(recorder_->playingEffects().begin()->first, loop);

    player->stopEffect(loop);
    EXPECT_TRUE(recorder_->playingEffects().empty());
    // A stop is added to the history as a record of its own, and the earlier play records stay.
    EXPECT_EQ(recorder_->records().back().call, Call::StopEffect);
    EXPECT_EQ(recorder_->records().back().id, loop);

    player->playBackgroundMusic("effect_walk.mp3", true);
    EXPECT_EQ(recorder_->playingMusic(), dir_ / "effect_walk.mp3");
    // Starts a loop beside the music so that stopAll has both kinds to end.
    player->playEffect("effect_walk.mp3", true);
    player->stopAll();
    EXPECT_TRUE(recorder_->playingMusic().empty());
    EXPECT_TRUE(recorder_->playingEffects().empty());
}

// Opens the file anew on each call, so it sees only what the writer has already passed to the
// system and not what still waits in a buffer. A file that cannot be opened reads as empty.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The audio log: one line per call that reaches the backend, readable at once (a killed run
// keeps what it played); a name that resolves to nothing never reaches it.
TEST_F(AudioPlayerTest, AudioLogHoldsEveryCallAsItHappens)
{
    const std::string logFile = dir_ / "audio.log";
    // The unnamed stream closes at the end of this statement, so the old text is on disk before
    // the log is opened.
    std::ofstream(logFile) << "effect left over from an earlier run\n";
    auto backend = std::make_unique<RecordingAudioBackend>();
    std::string reason;
    ASSERT_TRUE(backend->logTo(logFile, &reason)) << reason;
    // This replaces the fixture's recorder, so the test reads the file and leaves recorder_ alone.
    AudioPlayer::getInstance()->setBackend(std::move(backend));
    EXPECT_EQ(fileText(logFile), "") << "each run's log starts empty";

    auto* player = AudioPlayer::getInstance();
    const std::string click = dir_ / "FX_click_st.mp3", walk = dir_ / "effect_walk.mp3";
    player->playEffect("FX_click_st.mp3");
    EXPECT_EQ(fileText(logFile), "effect " + click + "\n") << "written before the next call";
    const unsigned loop = player->playEffect("effect_walk.mp3", true);
    player->playEffect("shine_missing.mp3");
    player->playBackgroundMusic("effect_walk.mp3", true);
    player->playBackgroundMusic("FX_click_st.mp3", false);
    player->stopEffect(loop);
    player->stopEffect(0);
    player->stopBackgroundMusic();
    player->stopAll();
    // Nine calls give seven lines: the missing effect and the stop of id 0 leave none. The loop
    // was the second effect, hence stop-effect 2, and changing the music writes no stop-music
    // line.
    EXPECT_EQ(fileText(logFile), "effect " + click + "\n" +
                                     "effect-loop " + walk + "\n" +
                                     "music " + walk + "\n" +
                                     "music-once " + click + "\n" +
                                     "stop-effect 2\n" +
                                     "stop-music\n" +
                                     "stop-all\n");
}

TEST_F(AudioPlayerTest, AnAudioLogThatCannotBeWrittenIsRefusedWithTheReason)
{
    RecordingAudioBackend backend;
    std::string reason;
    EXPECT_FALSE(backend.logTo(dir_.path(), &reason)) << "a directory";
    EXPECT_FALSE(reason.empty());
    reason.clear();
    // The parent directory does not exist and is not created, and the reason carries the system's
    // own error text.
    EXPECT_FALSE(backend.logTo(dir_ / "missing/audio.log", &reason));
    EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;
    // Without a log the recorder still records.
    backend.playEffect("/x.mp3", false, 1, 0, 1);
    // The recorder takes a path as given without looking for the file; finding files is the
    // player's part.
    EXPECT_EQ(backend.records().size(), 1u);
}

// Calls the backend directly, without the player, so it must be given full paths.
TEST_F(AudioPlayerTest, MixerBackendPlaysAndStopsOnTheDummyDriver)
{
    engine::SdlMixerBackend mixer;
    if (!mixer.isOpen()) {
        GTEST_SKIP() << "no audio device, not even SDL's dummy driver";
    }
    // Looped, so that it is still playing when it is stopped below.
    unsigned first = mixer.playEffect(dir_ / "effect_walk.mp3", true, 1.0f, 0.0f, 1.0f);
    unsigned second = mixer.playEffect(dir_ / "FX_click_st.mp3", false, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    EXPECT_EQ(mixer.playEffect(dir_ / "missing.mp3", false, 1.0f, 0.0f, 1.0f), 0u);
    EXPECT_EQ(mixer.playEffect("", false, 1.0f, 0.0f, 1.0f), 0u);
    mixer.stopEffect(first);
    // A second stop of the same id, like the stop of an id never handed out, must pass without
    // effect.
    mixer.stopEffect(first);
    mixer.stopEffect(12345);
    mixer.playMusic(dir_ / "effect_walk.mp3", true);
    mixer.stopMusic();
    mixer.stopAll();
    // Id 3 shows two things: the failed plays used up no ids, and stopAll does not restart the
    // count, so an old id cannot come to mean a new effect.
    EXPECT_EQ(mixer.playEffect(dir_ / "FX_click_st.mp3", false, 1.0f, 0.0f, 1.0f), 3u);
}

} // namespace
