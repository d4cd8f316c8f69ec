// Script parsing and the frames, touches and shots a script produces.
#include "engine/platform/ScriptRunner.h"

#include "engine/platform/ScriptPoints.h"

#include "tests/support/ScratchDirectory.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Phase = engine::ScriptHost::Phase;

// Records every call as text: "frame", "began 0 10,20", "shot NAME".
class RecordingHost : public engine::ScriptHost {
public:
    void injectTouch(Phase phase, int id, const engine::Vec2& p) override
    {
        // The phase is the index into this table, so the order must match the enum's: began,
        // moved, ended.
        const char* names[] = {"began", "moved", "ended"};
        char text[64];
        std::snprintf(text, sizeof text, "%s %d %g,%g", names[int(phase)], id, p.x, p.y);
        calls.push_back(text);
    }
    // Several fingers in one event: "moved [1 10,20 2 30,20]".
    void injectTouches(Phase phase, const std::vector<TouchAt>& touches) override
    {
        const char* names[] = {"began", "moved", "ended"};
        std::string text = std::string(names[int(phase)]) + " [";
        for (const TouchAt& t : touches) {
            char one[48];
            // The first touch is told by its id, so that it gets no leading blank; this needs the
            // ids within one event to differ.
            std::snprintf(one, sizeof one, "%s%d %g,%g", t.id == touches.front().id ? "" : " ", t.id, t.point.x, t.point.y);
            text += one;
        }
        calls.push_back(text + "]");
    }
    // "text X" per typed character, "key return" / "key backspace".
    bool injectText(const std::string& utf8) override
    {
        calls.push_back("text " + utf8);
        return fieldHoldsKeyboard;
    }
    bool injectKey(Key key) override
    {
        calls.push_back(key == Key::Return ? "key return" : "key backspace");
        return fieldHoldsKeyboard;
    }
    // "background" / "foreground".
    bool enterBackground() override
    {
        // Logged before the answer, so a refused switch still shows in calls. False stops the run
        // at that line.
        calls.push_back("background");
        return hasApplication;
    }
    bool enterForeground() override
    {
        calls.push_back("foreground");
        return hasApplication;
    }
    void stepFrame(float dt) override
    {
        EXPECT_FLOAT_EQ(dt, 1.0f / 60.0f);
        calls.push_back("frame");
    }
    bool saveScreenshot(const std::string& path) override
    {
        // The directory is left out because it differs between tests; the extension stays, so
        // tests see that ".png" is added.
        calls.push_back("shot " + std::filesystem::path(path).filename().string());
        return saveSucceeds;
    }
    std::vector<std::string> calls;
    // The answers this host gives the runner, to be changed before run. They weigh differently: a
    // failed save fails the run but lets it finish, a missing field is ignored, a missing
    // application stops it.
    bool saveSucceeds = true;
    bool fieldHoldsKeyboard = true;
    bool hasApplication = true;
};

// A parse error is reported with EXPECT because ASSERT cannot be used in a function that returns a
// value. The result of run is dropped, so tests about failing runs make their own runner.
std::vector<std::string> runScript(const std::string& text, RecordingHost& host)
{
    engine::ScriptRunner runner;
    std::string error;
    EXPECT_TRUE(runner.parse(text, &error)) << error;
    runner.run(host, testing_support::scratchDirectory() + "script_shots");
    return host.calls;
}

// A duration becomes frames at 60 per second, rounded up: 1 s gives 60, 0.01 s is 0.6 of a frame
// and gives 1, and 0 s gives none, 61 in all.
TEST(ScriptRunnerTest, WaitStepsWholeFramesAtSixtyPerSecond)
{
    RecordingHost host;
    auto calls = runScript("wait 1\nwait 0.01\nwait 0\n", host);
    EXPECT_EQ(calls.size(), 61u);
}

TEST(ScriptRunnerTest, TapIsDownAFrameUpAFrame)
{
    RecordingHost host;
    auto calls = runScript("tap 100 200", host);
    EXPECT_EQ(calls, (std::vector<std::string>{"began 0 100,200", "frame", "ended 0 100,200", "frame"}));
}

TEST(ScriptRunnerTest, DragMovesEvenlyOverItsDuration)
{
    RecordingHost host;
    // 0.05 s * 60 = 3 moves, at one, two and three thirds of the way; the last lands on the
    // target, where the touch then ends.
    auto calls = runScript("drag 0 0 30 60 0.05", host); // three frames of moves
    EXPECT_EQ(calls, (std::vector<std::string>{"began 0 0,0", "frame", "moved 0 10,20", "frame", "moved 0 20,40",
                                               "frame", "moved 0 30,60", "frame", "ended 0 30,60", "frame"}));
    RecordingHost defaulted;
    auto moves = runScript("drag 0 0 10 10", defaulted);
    // Without a duration a drag takes 0.25 s, so 15 frames of moves, plus the frame after the
    // press and the one after the release.
    EXPECT_EQ(std::count(moves.begin(), moves.end(), "frame"), 2 + 15);
}

TEST(ScriptRunnerTest, PinchMovesBothFingersInEveryEvent)
{
    RecordingHost host;
    // Centre 100,50, distance from 20 to 80 in three moves: 40, 60, 80, so the fingers are 20, 30,
    // 40 either side of x = 100. The first move, still at 20, lets a gesture recogniser take its
    // start distance. The fingers are 1 and 2, leaving 0 to the single-touch commands.
    auto calls = runScript("pinch 100 50 20 80 0.05", host); // three frames of moves
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "began [1 90,50 2 110,50]", "frame", "moved [1 90,50 2 110,50]", "frame",
                         "moved [1 80,50 2 120,50]", "frame", "moved [1 70,50 2 130,50]", "frame",
                         "moved [1 60,50 2 140,50]", "frame", "ended [1 60,50 2 140,50]", "frame"}));
}

TEST(ScriptRunnerTest, WheelSendsWhatTheViewsWheelSends)
{
    RecordingHost host;
    auto calls = runScript("wheel 500 300 1\nwheel 500 300 -2", host);
    // A wheel step is four events and one frame, so three steps make 15 calls.
    ASSERT_EQ(calls.size(), 15u);
    EXPECT_EQ(calls[0], "began [1 400,300 2 600,300]");
    EXPECT_EQ(calls[1], "moved [1 400,300 2 600,300]");
    EXPECT_EQ(calls[2], "moved [1 390,300 2 610,300]");
    EXPECT_EQ(calls[3], "ended [1 390,300 2 610,300]");
    EXPECT_EQ(calls[4], "frame");
    EXPECT_EQ(calls[5], "began [1 400,300 2 600,300]");
    // The first step down ends at a distance of 200 / 1.1 = 181.8, so the left finger is at 500 -
    // 90.9 = 409.1; the text is cut after the point to leave the decimals out.
    EXPECT_EQ(calls[7].substr(0, 13), "moved [1 409.");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "frame"), 3);
}

TEST(ScriptRunnerTest, ShotSavesTheLastFrameAndQuitStops)
{
    RecordingHost host;
    // A shot needs a drawn frame, so one is stepped before the first shot and none before the
    // second. ".png" is added where the name lacks it, 0.02 s is 1.2 frames and rounds up to 2,
    // and nothing after quit runs.
    auto calls = runScript("# title screen\nshot start\nwait 0.02\nshot later.png\nquit\nwait 5\n", host);
    EXPECT_EQ(calls, (std::vector<std::string>{"frame", "shot start.png", "frame", "frame", "shot later.png"}));
}

TEST(ScriptRunnerTest, FailedShotFailsTheRun)
{
    RecordingHost host;
    host.saveSucceeds = false;
    engine::ScriptRunner runner;
    ASSERT_TRUE(runner.parse("wait 0.1\nshot a\nwait 0.1", nullptr));
    EXPECT_FALSE(runner.run(host, testing_support::scratchDirectory() + "script_shots"));
    // Two waits of 0.1 s make 6 frames each. The shot adds none, since frames have already been
    // drawn.
    EXPECT_EQ(runner.getFramesRun(), 12); // the rest still runs
}

TEST(ScriptRunnerTest, MalformedLinesAreRefusedWithTheirNumber)
{
    struct Case {
        const char* text;
        const char* message;
    };
    // A row pairs a script with a part of the expected message. Blank lines count in the line
    // number, as the last row shows. The three byte sequences are a byte UTF-8 does not use, an
    // overlong form and a character cut short.
    for (const Case& c : {Case{"wait", "line 1: wait takes 1 numbers"},
                          Case{"wait 1\ntap 10", "line 2: tap takes 2 numbers"},
                          Case{"tap 1 x", "line 1: 'x' is not a number"},
                          Case{"tap 1 2px", "line 1: '2px' is not a number"},
                          Case{"drag 1 2 3 4 5 6", "line 1: drag takes 4 or 5 numbers"},
                          Case{"wait -1", "line 1: negative duration"},
                          Case{"pinch 1 2 3", "line 1: pinch takes 4 or 5 numbers"},
                          Case{"pinch 1 2 -3 4", "line 1: negative distance"},
                          Case{"pinch 1 2 3 4 -1", "line 1: negative duration"},
                          Case{"wheel 1 2 0.5", "line 1: wheel steps are whole"},
                          Case{"wheel 1 2", "line 1: wheel takes 3 numbers"},
                          Case{"shot", "line 1: shot needs a name"},
                          Case{"shot ../escape", "line 1: shot names stay inside"},
                          Case{"quit now", "line 1: unexpected 'now'"},
                          Case{"type", "line 1: type needs a text"},
                          Case{"type   # only a comment", "line 1: type needs a text"},
                          Case{"type ab\xff", "line 1: type takes UTF-8 text"},
                          Case{"type \xC0\xAF", "line 1: type takes UTF-8 text"},
                          Case{"type \xE5\xAF", "line 1: type takes UTF-8 text"},
                          Case{"key", "line 1: key takes backspace or return"},
                          Case{"key tab", "line 1: key takes backspace or return"},
                          Case{"key return now", "line 1: key takes backspace or return"},
                          Case{"background now", "line 1: unexpected 'now'"},
                          Case{"wait 1\nforeground 1", "line 2: unexpected '1'"},
                          Case{"backgrounds", "line 1: unknown command 'backgrounds'"},
                          Case{"\n\njump 1", "line 3: unknown command 'jump'"}}) {
        engine::ScriptRunner runner;
        std::string error;
        EXPECT_FALSE(runner.parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Parsing is all or nothing: the "wait 1" before a bad "tap 10" must not be left behind,
        // or a refused script could still be run in part.
        EXPECT_TRUE(runner.getCommands().empty());
    }
    engine::ScriptRunner runner;
    std::string error;
    EXPECT_FALSE(runner.loadFile("/nonexistent/script.txt", &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// Typing sends one event per character (Chinese and four-byte ones whole), then one frame; the
// text is the rest of the line, inner blanks kept, trailing ones and the comment not.
TEST(ScriptRunnerTest, TypeSendsEachCharacterThenAFrame)
{
    RecordingHost host;
    // Typed digits are text, not a number, so 10002 becomes five events. Both keys step a frame of
    // their own.
    auto calls = runScript("type 10002\ntype a b 密\xF0\x9F\x98\x80   # the rest is a comment\nkey backspace\nkey return\n", host);
    EXPECT_EQ(calls, (std::vector<std::string>{"text 1", "text 0", "text 0", "text 0", "text 2", "frame", "text a",
                                               "text  ", "text b", "text  ", "text 密", "text \xF0\x9F\x98\x80",
                                               "frame", "key backspace", "frame", "key return", "frame"}));
}

TEST(ScriptRunnerTest, TypingIntoNothingStillRuns)
{
    RecordingHost host;
    host.fieldHoldsKeyboard = false;
    engine::ScriptRunner runner;
    std::string error;
    ASSERT_TRUE(runner.parse("type abc\nkey return\n", &error)) << error;
    EXPECT_TRUE(runner.run(host, testing_support::scratchDirectory() + "script_shots"));
    // One frame for the three characters together and one for the key, the same as when a field is
    // listening.
    EXPECT_EQ(runner.getFramesRun(), 2);
}

// The application's background and foreground handlers, each followed by one frame; a held
// touch is cancelled by the background, as a real one is.
TEST(ScriptRunnerTest, BackgroundAndForegroundSwitchTheApplicationThenStepAFrame)
{
    struct Case {
        const char* text;
        std::vector<std::string> calls;
        const char* error; // "" when the run succeeds
    };
    // The host gets no "ended" for the touch that the background cancels. Row four shows that up
    // then has no touch to release, so the run stops before the shot; row five that a new down is
    // accepted. Row three shows that a second background in a row is passed on to the host as
    // well.
    const std::vector<Case> cases = {
        {"background\nwait 0.02\nforeground\n", {"background", "frame", "frame", "frame", "foreground", "frame"}, ""},
        {"  foreground   # already there: the application decides\n", {"foreground", "frame"}, ""},
        {"background\nbackground\n", {"background", "frame", "background", "frame"}, ""},
        {"down 1 1\nbackground\nforeground\nup 1 1\nshot never\n",
         {"began 0 1,1", "frame", "background", "frame", "foreground", "frame"},
         "script line 4: up needs touch 0 down"},
        {"down 1 1\nbackground\ndown 2 2\nup 2 2\n",
         {"began 0 1,1", "frame", "background", "frame", "began 0 2,2", "frame", "ended 0 2,2", "frame"}, ""},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        engine::ScriptRunner runner;
        std::string error;
        ASSERT_TRUE(runner.parse(c.text, &error)) << c.text << ": " << error;
        EXPECT_EQ(runner.run(host, testing_support::scratchDirectory() + "script_shots"), *c.error == '\0') << c.text;
        EXPECT_EQ(runner.getError(), c.error) << c.text;
        EXPECT_EQ(host.calls, c.calls) << c.text;
    }

    // A host with no application to switch stops the run there rather than go on as if it had.
    RecordingHost noApplication;
    noApplication.hasApplication = false;
    engine::ScriptRunner runner;
    ASSERT_TRUE(runner.parse("wait 0.01\nforeground\nshot never\n", nullptr));
    EXPECT_FALSE(runner.run(noApplication, testing_support::scratchDirectory() + "script_shots"));
    EXPECT_EQ(runner.getError(), "script line 2: foreground needs an application to switch");
    // The host logs the switch and refuses it, so "foreground" is in the calls but no frame or
    // shot follows.
    EXPECT_EQ(noApplication.calls, (std::vector<std::string>{"frame", "foreground"}));
}

TEST(ScriptRunnerTest, ADirectoryIsNotAScript)
{
    // It opens like an empty file, and an empty script would run and succeed.
    engine::ScriptRunner runner;
    std::string error;
    EXPECT_FALSE(runner.loadFile(testing_support::scratchDirectory(), &error));
    EXPECT_NE(error.find("cannot read script"), std::string::npos) << error;
    EXPECT_NE(error.find("directory"), std::string::npos) << error;
}

TEST(ScriptRunnerTest, NumbersAreDecimalAndWithinTheFrameCounter)
{
    struct Case {
        const char* text;
        const char* message; // nullptr: accepted
    };
    // A 401-digit number is well-formed but too large for a double, so it must be refused rather
    // than become infinity. The string is kept in a variable because the row holds just a pointer
    // to its characters.
    const std::string hugeNumber = "wait 1" + std::string(400, '0');
    // At 60 frames per second 30000000 s is 1.8e9 frames and fits a signed 32-bit int (2147483647
    // at most), while 40000000 s is 2.4e9 and does not. Two waits of 20000000 s pass alone but add
    // up to that, so the total is kept across lines. Notations such as 0x10, 1e3, inf and +2,
    // which C's strtod would take, are refused.
    for (const Case& c : {Case{"wait 0x10", "'0x10' is not a number"},
                          Case{"wait 1e3", "'1e3' is not a number"},
                          Case{"tap inf 2", "'inf' is not a number"},
                          Case{"tap nan 2", "'nan' is not a number"},
                          Case{"tap 1 +2", "'+2' is not a number"},
                          Case{"tap 1 .", "'.' is not a number"},
                          Case{"tap 1 2.5.1", "'2.5.1' is not a number"},
                          Case{hugeNumber.c_str(), "is not a number"},
                          Case{"wait 99999999999", "line 1: wait goes beyond the frame counter's range"},
                          Case{"drag 0 0 1 1 40000000", "drag goes beyond the frame counter's range"},
                          Case{"await f 40000000", "await goes beyond the frame counter's range"},
                          // Each wait fits; together they do not.
                          Case{"wait 20000000\nwait 20000000", "line 2: wait goes beyond"},
                          Case{"tap -3 .5\ntap 12 0.5\nwait 1.", nullptr},
                          Case{"wait 30000000", nullptr}}) {
        engine::ScriptRunner runner;
        std::string error;
        // Parsed but not run: the longest accepted wait would step 1.8 billion frames.
        bool parsed = runner.parse(c.text, &error);
        if (!c.message) {
            EXPECT_TRUE(parsed) << c.text << ": " << error;
            continue;
        }
        EXPECT_FALSE(parsed) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
}

TEST(ScriptRunnerTest, AHashStartsACommentAnywhere)
{
    RecordingHost host;
    // The hash needs no blank before it, so the shot's name is "a" and the tap's y is 2. The first
    // frame is the one a shot needs when none has been drawn.
    auto calls = runScript("shot a#b\ntap 1 2#3\n   # indented\nwait 0.02 # two frames\n", host);
    EXPECT_EQ(calls, (std::vector<std::string>{"frame", "shot a.png", "began 0 1,2", "frame", "ended 0 1,2",
                                               "frame", "frame", "frame"}));
    // What is left of a line after its comment must still make a command.
    engine::ScriptRunner runner;
    std::string error;
    EXPECT_FALSE(runner.parse("shot #x", &error));
    EXPECT_NE(error.find("shot needs a name"), std::string::npos) << error;
    EXPECT_FALSE(runner.parse("tap 1 #2", &error));
    EXPECT_NE(error.find("tap takes 2 numbers"), std::string::npos) << error;
}

// Creates a file once the host has stepped a given number of frames, as a test acting on a
// server would once it has acted.
class FileMakingHost : public RecordingHost {
public:
    void stepFrame(float dt) override
    {
        RecordingHost::stepFrame(dt);
        // The temporary stream is closed at the end of the statement, so the file is complete when
        // the runner looks next. With createAfter left at 0 no file is made, as frames is already
        // 1 at the first check.
        if (++frames == createAfter) std::ofstream(path) << "ready";
    }
    std::string path;
    int createAfter = 0;
    int frames = 0;
};

TEST(ScriptRunnerTest, AwaitStepsFramesUntilTheFileExists)
{
    testing_support::TempDirectory temp;
    FileMakingHost host;
    host.path = temp / "ready";
    host.createAfter = 5;
    engine::ScriptRunner runner;
    std::string error;
    // The path goes into the script as it is, so it must hold no blank and no '#', either of which
    // would end the argument.
    ASSERT_TRUE(runner.parse("await " + host.path + " 30\nshot after\n", &error)) << error;
    ASSERT_TRUE(runner.run(host, temp / "shots")) << runner.getError();
    // The file appears during frame 5 and is seen before a sixth is stepped; the shot adds none,
    // as frames have been drawn.
    EXPECT_EQ(runner.getFramesRun(), 5);
    EXPECT_EQ(host.calls.back(), "shot after.png");

    // A file that is already there: no frame at all.
    engine::ScriptRunner again;
    ASSERT_TRUE(again.parse("await " + host.path + "\n", &error)) << error;
    RecordingHost idle;
    EXPECT_TRUE(again.run(idle, temp / "shots"));
    EXPECT_EQ(again.getFramesRun(), 0);
}

TEST(ScriptRunnerTest, AwaitTimesOutWithTheLineAndStopsTheRun)
{
    testing_support::TempDirectory temp;
    engine::ScriptRunner runner;
    std::string error;
    const std::string missing = temp / "never";
    ASSERT_TRUE(runner.parse("wait 0.02\nawait " + missing + " 0.1\nshot not-taken\n", &error)) << error;
    RecordingHost host;
    EXPECT_FALSE(runner.run(host, temp / "shots"));
    EXPECT_EQ(runner.getError(), "script line 2: " + missing + " did not appear within 0.1 s");
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "shot not-taken.png"), 0);
    // Paced at the frame rate: about six frames in a tenth of a second, never more than the limit.
    EXPECT_GE(runner.getFramesRun(), 2 + 1);
    // The 2 is the wait of 0.02 s rounded up to whole frames; the 7 leaves one frame of room above
    // the six expected.
    EXPECT_LE(runner.getFramesRun(), 2 + 7);

    // The file is required and the limit optional; both are checked while parsing, so no host is
    // needed.
    EXPECT_FALSE(runner.parse("await", &error));
    EXPECT_NE(error.find("await needs a file"), std::string::npos) << error;
    EXPECT_FALSE(runner.parse("await f -1", &error));
    EXPECT_NE(error.find("negative duration"), std::string::npos) << error;
    EXPECT_FALSE(runner.parse("await f 1 2", &error));
    EXPECT_NE(error.find("await takes 0 or 1 numbers"), std::string::npos) << error;
}

// Touch 0 held across commands: down, moves evenly spaced one per frame, up; shots between.
TEST(ScriptRunnerTest, DownMoveUpHoldTheTouchAcrossCommands)
{
    RecordingHost host;
    // 0.05 s is three moves of 10 points. A move of 0 s still sends one event and one frame, so
    // the touch does reach 30,30. The shot falls between two moves with the touch held.
    auto calls = runScript("down 0 0\nmove 30 0 0.05\nshot middle\nmove 30 30 0\nup 30 30\n", host);
    EXPECT_EQ(calls, (std::vector<std::string>{"began 0 0,0", "frame", "moved 0 10,0", "frame", "moved 0 20,0",
                                               "frame", "moved 0 30,0", "frame", "shot middle.png", "moved 0 30,30",
                                               "frame", "ended 0 30,30", "frame"}));
    RecordingHost byDefault;
    calls = runScript("down 0 0\nmove 15 0\nup 15 0\n", byDefault);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "frame"), 1 + 15 + 1) << "0.25 s of moves";
}

TEST(ScriptRunnerTest, NamedPointsAreResolvedWhenTheCommandRuns)
{
    int asked = 0;
    std::vector<std::string> lastArgs;
    // The resolver gets the text after the colon split at the commas, fills in the point and
    // returns false when there is none to give.
    engine::registerScriptPoint("spot", [&](const std::vector<std::string>& args, engine::Vec2& out) {
        ++asked;
        lastArgs = args;
        if (args.size() == 1 && args[0] == "gone") return false;
        // x depends on how often the resolver was asked, so the expected calls show one lookup per
        // command: the tap goes down and up at 10, and the drag starts at 20.
        out = {float(10 * asked), 5};
        return true;
    });
    RecordingHost host;
    engine::ScriptRunner runner;
    std::string error;
    ASSERT_TRUE(runner.parse("wait 0.01\ntap @spot:a,b\ndrag @spot 40 40 0\n", &error)) << error;
    EXPECT_EQ(asked, 0) << "nothing is resolved while parsing";
    EXPECT_TRUE(runner.run(host, testing_support::scratchDirectory() + "script_shots"));
    // The drag's "@spot" has no colon and gives no arguments; the "a" and "b" of the tap have been
    // overwritten by now.
    EXPECT_EQ(lastArgs, std::vector<std::string>{});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"frame", "began 0 10,5", "frame", "ended 0 10,5", "frame",
                                                    "began 0 20,5", "frame", "moved 0 40,40", "frame",
                                                    "ended 0 40,40", "frame"}));

    struct Case {
        const char* text;
        const char* error;
    };
    // All five scripts parse, because whether a point exists or a touch is down is settled when
    // the command runs. The run stops at the failing line, whose number is in the message.
    for (const Case& c : {Case{"wait 0.02\ntap @spot:gone\nshot never\n", "script line 2: @spot:gone is not on screen"},
                          Case{"tap @nowhere:1\n", "script line 1: @nowhere:1 names no known point"},
                          Case{"up 1 1\n", "script line 1: up needs touch 0 down"},
                          Case{"move 1 1\n", "script line 1: move needs touch 0 down"},
                          Case{"down 1 1\ndown 2 2\n", "script line 2: touch 0 is already down"}}) {
        RecordingHost failing;
        engine::ScriptRunner failed;
        ASSERT_TRUE(failed.parse(c.text, &error)) << c.text << ": " << error;
        EXPECT_FALSE(failed.run(failing, testing_support::scratchDirectory() + "script_shots")) << c.text;
        EXPECT_EQ(failed.getError(), c.error);
        EXPECT_EQ(std::count(failing.calls.begin(), failing.calls.end(), "shot never.png"), 0) << "the run stops";
    }
    // A null resolver removes the name. The registration would otherwise outlast this test, and
    // the lambda refers to locals that end with it.
    engine::registerScriptPoint("spot", nullptr);
    EXPECT_FALSE(engine::hasScriptPoint("spot"));
}

TEST(ScriptRunnerTest, PointCommandsRefuseMalformedLines)
{
    struct Case {
        const char* text;
        const char* message; // nullptr: accepted
    };
    // A named point stands for two numbers. So in "up @a:1 2" the 2 is one too many, "drag @a"
    // lacks its second point, and the -1 in "move @p -1" is read as the duration. Named and plain
    // points may be mixed, as "drag 1 2 @card:3 0.1" shows. Names need not be registered to parse.
    for (const Case& c : {Case{"down", "line 1: down takes 2 numbers"},
                          Case{"down 1", "line 1: down takes 2 numbers"},
                          Case{"down 1 2 3", "line 1: down takes 2 numbers"},
                          Case{"up @a:1 2", "line 1: up takes 2 numbers"},
                          Case{"move 1 2 3 4", "line 1: move takes 2 or 3 numbers"},
                          Case{"move @p -1", "line 1: negative duration"},
                          Case{"move 1 x", "line 1: 'x' is not a number"},
                          Case{"tap @", "line 1: '@' names no point"},
                          Case{"tap @:1", "line 1: '@:1' names no point"},
                          Case{"drag @a", "line 1: drag takes 4 or 5 numbers"},
                          Case{"tap @a extra", "line 1: unexpected 'extra'"},
                          Case{"move @p 40000000", "move goes beyond the frame counter's range"},
                          Case{"down @widget:44\nmove @tile:3,4 0.5\nup @item:100,0\ndrag 1 2 @card:3 0.1", nullptr},
                          Case{"tap @dialog:done\ndrag @ring:move 10 20", nullptr}}) {
        engine::ScriptRunner runner;
        std::string error;
        const bool parsed = runner.parse(c.text, &error);
        if (!c.message) {
            EXPECT_TRUE(parsed) << c.text << ": " << error;
            continue;
        }
        EXPECT_FALSE(parsed) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
    engine::ScriptRunner runner;
    std::string error;
    ASSERT_TRUE(runner.parse("tap @tile:3,4\n", &error));
    ASSERT_EQ(runner.getCommands().size(), 1u);
    // The name ends at the colon; the arguments are split at the commas and kept as text, so their
    // meaning is left to the resolver.
    const auto& point = runner.getCommands()[0].points.at(0);
    EXPECT_EQ(point.name, "tile");
    EXPECT_EQ(point.args, (std::vector<std::string>{"3", "4"}));
}

} // namespace
