// The settings store keeps typed values across a restart and survives a kill during a write.
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::UserDefault;

// Tests the settings store against a directory of its own, so each test starts with no file and no
// live instance. Values go in through the typed setters, restart() discards the instance, and the
// getters then have to answer from what reached the disk. Some tests plant a broken or leftover
// file by hand before that restart. Two others fork a child that is killed by a signal while it
// writes, and the parent then judges the file the child left behind.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path belongs to a process-wide singleton, so it is kept here for TearDown to put
        // back; otherwise later tests would inherit a temporary directory.
        savedWritable_ = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(dir_.path());
        // Dropped after the path change: a store left by an earlier test would otherwise be handed
        // out again with that test's values.
        UserDefault::destroyInstance();
    }
    void TearDown() override
    {
        // The store goes while the temporary path is still set, so no instance from this test
        // lives on once the old path returns.
        UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(savedWritable_);
    }
    // Plays the part of a program restart within one process. Pointers taken before the call must
    // not be used after it, which is why the tests assign the result back to their own variable.
    static UserDefault* restart()
    {
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }

    // Built afresh with each test's fixture and destroyed after TearDown, so the directory still
    // exists while the store is being dropped.
    testing_support::TempDirectory dir_;
    std::string savedWritable_;
};

TEST_F(UserDefaultTest, DefaultsWhenNothingStored)
{
    auto* store = UserDefault::getInstance();
    EXPECT_TRUE(store->getBoolForKey("AUDIO_ENABLED_CONFIG", true));
    EXPECT_FALSE(store->getBoolForKey("AUDIO_BACKGROUND_ENABLED", false));
    EXPECT_EQ(store->getIntegerForKey("n", 7), 7);
    EXPECT_EQ(store->getDoubleForKey("SYSTEM_INFO_ANN_KEY", 0.0), 0.0);
    EXPECT_EQ(store->getStringForKey("role_store_key", "none"), "none");
    EXPECT_FALSE(fs::exists(dir_ / UserDefault::kFileName)) << "reading alone writes nothing";
}

TEST_F(UserDefaultTest, EveryTypeSurvivesARestart)
{
    auto* store = UserDefault::getInstance();
    store->setBoolForKey("AUDIO_ENABLED_CONFIG", false);
    store->setIntegerForKey("count", -42);
    store->setDoubleForKey("SYSTEM_INFO_ANN_KEY", 1700000000.5);
    // A double without a fraction may come back from a text file looking like an integer; reading
    // it as a double must still give 3.0.
    store->setDoubleForKey("whole", 3.0);
    // Quotes and a newline need escaping in JSON, and the commas and non-ASCII letters must come
    // back byte for byte.
    store->setStringForKey("role_store_key", "101,202,\"quoted\"\n中文,");

    store = restart();
    EXPECT_FALSE(store->getBoolForKey("AUDIO_ENABLED_CONFIG", true));
    EXPECT_EQ(store->getIntegerForKey("count"), -42);
    EXPECT_DOUBLE_EQ(store->getDoubleForKey("SYSTEM_INFO_ANN_KEY"), 1700000000.5);
    EXPECT_DOUBLE_EQ(store->getDoubleForKey("whole"), 3.0);
    EXPECT_EQ(store->getStringForKey("role_store_key"), "101,202,\"quoted\"\n中文,");
    EXPECT_TRUE(store->hasKey("whole"));

    store->deleteValueForKey("whole");
    // A second restart shows that the deletion reached the file, not just memory, and that the
    // neighbouring key was left alone.
    store = restart();
    EXPECT_FALSE(store->hasKey("whole"));
    EXPECT_EQ(store->getIntegerForKey("count"), -42);
}

TEST_F(UserDefaultTest, MismatchedTypeFallsBackToDefaultOrConverts)
{
    auto* store = UserDefault::getInstance();
    store->setStringForKey("text", "true");
    store->setIntegerForKey("number", 2);
    // Asked with both defaults, and each comes back as given: the stored text "true" is not parsed
    // as a boolean.
    EXPECT_TRUE(store->getBoolForKey("text", true));
    EXPECT_FALSE(store->getBoolForKey("text", false));
    EXPECT_EQ(store->getIntegerForKey("text", 9), 9);
    // Numbers do convert to some types: 2 is non-zero and reads as true against a default of
    // false, and it widens to 2.0. It is not turned into text, so the string getter returns its
    // default.
    EXPECT_TRUE(store->getBoolForKey("number", false));
    EXPECT_DOUBLE_EQ(store->getDoubleForKey("number"), 2.0);
    EXPECT_EQ(store->getStringForKey("number", "d"), "d");
}

TEST_F(UserDefaultTest, LeftoverTemporaryFromAKilledWriteIsIgnored)
{
    UserDefault::getInstance()->setIntegerForKey("kept", 1);
    // What a write killed before its rename leaves: a torn temporary beside the real file.
    const std::string leftover =
        dir_ / (std::string(UserDefault::kFileName) + engine::FileUtils::kTemporarySuffix + "999-0");
    // The torn copy says 2 where the real file says 1, so reading the wrong one would show. The
    // unnamed stream closes at the end of the statement, which puts the bytes on disk before the
    // restart.
    std::ofstream(leftover) << "{\"kept\": 2, \"torn";

    auto* store = restart();
    EXPECT_EQ(store->getIntegerForKey("kept"), 1);
    EXPECT_FALSE(fs::exists(leftover));
}

TEST_F(UserDefaultTest, StartRemovesTheTemporariesOfEveryWriterBesideTheSettings)
{
    // Named after a file that is not the settings file, so the clean-up has to go by the temporary
    // suffix and not by kFileName. The finished visit_room.json beside it must stay.
    const std::string room = dir_ / (std::string("visit_room.json") + engine::FileUtils::kTemporarySuffix + "999-3");
    std::ofstream(room) << "{\"torn";
    std::ofstream(dir_ / "visit_room.json") << "{}";
    restart();
    EXPECT_FALSE(fs::exists(room));
    EXPECT_TRUE(fs::exists(dir_ / "visit_room.json"));
}

TEST_F(UserDefaultTest, NonFiniteNumbersAreRefusedAndEverySettingSurvives)
{
    auto* store = UserDefault::getInstance();
    store->setIntegerForKey("kept", 7);
    store->setDoubleForKey("ratio", 0.5);
    // JSON has no notation for NaN or infinity. Each bad value is tried on an existing key, which
    // keeps 0.5, and on a new one, which must not come into being.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        store->setDoubleForKey("ratio", bad);
        store->setDoubleForKey("fresh", bad);
        EXPECT_DOUBLE_EQ(store->getDoubleForKey("ratio"), 0.5) << bad;
        EXPECT_FALSE(store->hasKey("fresh")) << bad;
    }
    store = restart();
    EXPECT_EQ(store->getIntegerForKey("kept"), 7);
    EXPECT_DOUBLE_EQ(store->getDoubleForKey("ratio"), 0.5);
    // A file set aside here would mean that the restart could not parse what had been saved.
    EXPECT_FALSE(fs::exists(dir_ / (std::string(UserDefault::kFileName) + ".unreadable")));
}

TEST_F(UserDefaultTest, ProcessKilledInTheMiddleOfAWriteLeavesThePreviousContent)
{
    auto* store = UserDefault::getInstance();
    store->setIntegerForKey("round", 1);
    store->setStringForKey("payload", "small");
    // Dropped before the fork, so the child opens the file for itself and the parent carries no
    // values in memory that could hide damage on disk.
    UserDefault::destroyInstance();

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file-size limit below the new content: the kernel kills the writer with SIGXFSZ
        // part-way through the file, as a crash in the middle of the write would.
        rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // One mebibyte against a limit of 64 KiB, so the write cannot finish and the _exit below
        // is reached only if no signal came.
        UserDefault::getInstance()->setStringForKey("payload", std::string(1024 * 1024, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was meant to die inside the write";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    store = restart();
    EXPECT_EQ(store->getIntegerForKey("round", -1), 1);
    EXPECT_EQ(store->getStringForKey("payload"), "small");
    // The settings file must be the sole entry: the restart has cleared whatever temporary the
    // dead child left.
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
        EXPECT_EQ(entry.path().filename().string(), UserDefault::kFileName) << "leftover removed";
    }
}

TEST_F(UserDefaultTest, RandomKillDuringRepeatedWritesLeavesAConsistentFile)
{
    // Puts a valid file in place before the fork, so even a child killed before its first write
    // leaves something to read. A result of -1 later means the counter was lost.
    UserDefault::getInstance()->setIntegerForKey("round", 0);
    UserDefault::destroyInstance();

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto* store = UserDefault::getInstance();
        // Runs without end, so the child never returns into the test framework; the parent's
        // SIGKILL is its way out.
        for (int round = 1;; ++round) {
            // The letter identifies the round: round 1 writes 'b', round 25 'z' and round 26 'a'
            // again.
            store->setStringForKey("payload", std::string(256 * 1024, static_cast<char>('a' + round % 26)));
            store->setIntegerForKey("round", round);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto* store = restart();
    int round = store->getIntegerForKey("round", -1);
    ASSERT_GE(round, 0) << "the file must still parse";
    // At round 0 the child may have died before or after its first payload, so nothing certain can
    // be said about that key.
    if (round > 0) {
        // The payload of a round is written before its counter: it is that round's or the next.
        std::string payload = store->getStringForKey("payload");
        ASSERT_EQ(payload.size(), 256u * 1024u);
        char expected = static_cast<char>('a' + round % 26);
        char next = static_cast<char>('a' + (round + 1) % 26);
        // With a counter of 5 the payload is all 'f', or all 'g' if the kill fell between the
        // payload of round 6 and its counter.
        EXPECT_TRUE(payload.front() == expected || payload.front() == next);
        EXPECT_EQ(payload.find_first_not_of(payload.front()), std::string::npos);
    }
}

TEST_F(UserDefaultTest, UnreadableFileIsKeptAsideNotOverwritten)
{
    std::ofstream(dir_ / UserDefault::kFileName) << "not json";
    auto* store = restart();
    EXPECT_TRUE(store->getBoolForKey("AUDIO_ENABLED_CONFIG", true));
    store->setBoolForKey("AUDIO_ENABLED_CONFIG", false);
    // Read after the new setting was saved, so it also shows that saving left the copy untouched.
    std::ifstream aside(dir_ / (std::string(UserDefault::kFileName) + ".unreadable"));
    std::string content((std::istreambuf_iterator<char>(aside)), {});
    EXPECT_EQ(content, "not json");
    EXPECT_FALSE(restart()->getBoolForKey("AUDIO_ENABLED_CONFIG", true));
}

} // namespace
