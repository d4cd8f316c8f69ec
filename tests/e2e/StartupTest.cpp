// The game's start as a user meets it: the command line, a missing display, a data directory
// that cannot be written.
#include "tests/e2e/GameProcess.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Lines of `text` equal to `line`.
int countLines(const std::string& text, const std::string& line)
{
    int count = 0;
    std::size_t start = 0;
    // A last line without a newline still counts: end becomes text.size() and start then passes
    // it. In "a\nb" the loop compares "a" and "b", while a trailing newline adds no empty line
    // after it.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // The whole line has to match, so a longer line that merely contains the text adds 0.
        count += text.compare(start, end - start, line) == 0;
        start = end + 1;
    }
    return count;
}

class StartupTest : public ::testing::Test {
protected:
    testing_support::TempDirectory temp;
    // Has to stay below temp: members are initialised in declaration order, and this one calls
    // temp.path().
    fs::path work{temp.path()};
};

TEST_F(StartupTest, HelpPrintsTheUsageAndStops)
{
    e2e::GameRun run = e2e::runGame(work, "--help");
    EXPECT_EQ(run.status, 0) << run.err;
    // rfind with position 0 matches only at the very start, so nothing may be printed ahead of the
    // usage.
    EXPECT_EQ(run.out.rfind("usage: lumicot-game", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("--visitor"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

TEST_F(StartupTest, AnUnknownOptionIsAnErrorWithTheUsage)
{
    // --frames keeps a game that ignored the option from running for ever.
    e2e::GameRun run = e2e::runGame(work, "--headless --frames 3 --data-dir '" + (work / "data").string() + "' --bogus");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("lumicot-game: unknown option '--bogus'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage: lumicot-game"), std::string::npos) << run.err;
    // The path did not exist before the run, and a run that does start creates it, as the visitor
    // test checks. Its absence therefore shows that options are rejected before any data is set
    // up.
    EXPECT_FALSE(fs::exists(work / "data")) << "the game started";
}

TEST_F(StartupTest, VisitorModeStartsWithoutAnAccount)
{
    e2e::GameRun run = e2e::runGame(work, "--visitor --headless --frames 3 --data-dir '" + (work / "data").string() + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_directory(work / "data"));
}

TEST_F(StartupTest, WithoutADisplayAWindowedRunSaysSoAndFails)
{
    // No display and no driver chosen: SDL would fall back to its offscreen driver by itself.
    e2e::GameRun run = e2e::runGame(work, "--frames 3 --data-dir '" + (work / "data").string() + "'",
                                    "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
    EXPECT_NE(run.status, 0);
    // The first check alone would let -1 pass, so it is ruled out separately.
    EXPECT_NE(run.status, -1);
    EXPECT_EQ(countLines(run.err, "no display: run with --headless, or set DISPLAY"), 1) << run.err;
}

TEST_F(StartupTest, AnUnwritableDataDirectoryStopsTheGameNamingPathAndReason)
{
    const fs::path file = work / "a-file";
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // game is pointed at it.
    std::ofstream(file) << "not a directory";
    const fs::path readOnly = work / "read-only";
    fs::create_directory(readOnly);
    // Root writes into a directory whatever its mode: the read-only case runs as nobody then.
    std::string asOwner;
    // User 65534 has to pass through work to reach the read-only directory, hence 0755 on the
    // parent. The chown makes that user the owner, and the later 0555 denies writing even to the
    // owner.
    if (::geteuid() == 0) {
        ::chmod(work.c_str(), 0755);
        ASSERT_EQ(::chown(readOnly.c_str(), 65534, 65534), 0);
        asOwner = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    }
    ::chmod(readOnly.c_str(), 0555);

    // The path is an existing file, lies below a file, lacks write permission, or sits in /proc,
    // where nothing can be created. The empty reason of /proc/self makes the expected text end
    // after the colon, so whatever reason follows is accepted.
    struct Case {
        std::string path;
        std::string reason;
        std::string prefix;
    } cases[] = {
        {file.string(), "not a directory", ""},
        {(file / "below").string(), "Not a directory", ""},
        {readOnly.string(), "Permission denied", asOwner},
        {"/proc/lumicot-data", "No such file or directory", ""},
        {"/proc/self", "", ""},
    };
    for (const Case& c : cases) {
        e2e::GameRun run = e2e::runGame(work, "--headless --frames 3 --data-dir '" + c.path + "'", c.prefix);
        EXPECT_EQ(run.status, 1) << c.path << ": " << run.err;
        const std::string expected = "cannot use " + c.path + " as the data directory: " + c.reason;
        EXPECT_NE(run.err.find(expected), std::string::npos) << c.path << ": " << run.err;
        EXPECT_EQ(run.err.find("StartScene"), std::string::npos) << c.path << ": the game started";
    }
}

TEST_F(StartupTest, AScriptThatCannotRunEndsTheGameWithItsLine)
{
    std::ofstream(work / "await.txt") << "wait 0.1\nawait " << (work / "never").string() << " 0.2\nshot late\n";
    fs::create_directory(work / "a-directory");
    struct Case {
        std::string script;
        std::string message;
    } cases[] = {
        {(work / "await.txt").string(), "script line 2: " + (work / "never").string() + " did not appear within 0.2 s"},
        {(work / "a-directory").string(), "cannot read script " + (work / "a-directory").string() + ": it is a directory"},
    };
    for (const Case& c : cases) {
        e2e::GameRun run = e2e::runGame(work, "--headless --script '" + c.script + "' --shots '" + (work / "shots").string() +
                                                  "' --data-dir '" + (work / "data").string() + "'");
        EXPECT_EQ(run.status, 1) << c.script << ": " << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(work / "shots" / "late.png"));
}

} // namespace
