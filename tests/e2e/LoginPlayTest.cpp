// The game binary, headless, typing a login into the account panel against a development
// server started by the test: the home room is reached, and repeated wrong passwords bring the
// verification dialog with the server's picture, which "看不清" swaps and the right code passes.
#include "tests/e2e/ScriptedGame.h"

#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Widget.h"
#include "game/account/LoginScene.h"
#include "game/account/RefreshCodeDialogLayer.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;
using lumicot::test::ServerProcess;

// Where the script taps: the centres of the widgets, read from the layout the game loads and
// from the dialog the game builds, at the headless screen's 1136 × 640.
struct Places {
    // Design points with y upwards, as the script's taps take them. The account, password and
    // login points are of use only once the play button has opened the panel.
    engine::Vec2 play, account, password, login;
    engine::Vec2 codeField, refresh, commit;
    engine::Rect picture; // design points, y up
};

// Half the content size in the node's own space is its middle whatever the anchor, and the
// conversion carries it through the parents to the screen.
engine::Vec2 centreOf(engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

std::string tapAt(const engine::Vec2& point)
{
    char line[64];
    std::snprintf(line, sizeof line, "tap %.0f %.0f\n", point.x, point.y);
    return line;
}

// Flips the y-up rectangle into image rows, the far edges excluded: y from 400 to 440 covers rows
// 200 to 239. Nothing is clipped, so the rectangle must lie within both images.
int countDifferent(const engine::Image& a, const engine::Image& b, const engine::Rect& design)
{
    int different = 0;
    for (int y = int(640 - design.getMaxY()); y < int(640 - design.getMinY()); ++y)
        for (int x = int(design.getMinX()); x < int(design.getMaxX()); ++x)
            different += a.pixelAt(x, y) != b.pixelAt(x, y);
    return different;
}

// Works out the tap points once per test, then offers the pieces of a run: openPanelAndType and
// await build the script, play runs it, and shot reads back a picture by the name the script gave
// it. All of them work below the same temporary directory.
class LoginPlayTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        // Saved before the first ASSERT, because TearDown runs even when SetUp stops early and
        // would otherwise restore an empty list.
        savedPaths_ = files->getSearchPaths();
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        engine::RefPtr<engine::ui::Widget> layout = engine::ui::LayoutReader::widgetFromFile("LoginUI_1.json", {1136, 640});
        ASSERT_TRUE(layout);
        // Pairs each layout tag with the member to fill, so a tag missing from the layout is
        // reported by number.
        const std::map<int, engine::Vec2*> wanted = {{LoginScene::kPlayButton, &places.play},
                                                     {LoginScene::kAccountField, &places.account},
                                                     {LoginScene::kPasswordField, &places.password},
                                                     {LoginScene::kLoginButton, &places.login}};
        for (const auto& [tag, place] : wanted) {
            engine::ui::Widget* widget = layout->seekWidgetByTag(tag);
            ASSERT_NE(widget, nullptr) << "tag " << tag;
            *place = centreOf(widget);
        }
        // The dialog needs a picture file to be built, but only its widgets' positions are read
        // here, so the image's content is irrelevant.
        const std::string anyPicture = std::string(LUMICOT_SOURCE_DIR) + "/content/kessa_head.jpg";
        engine::RefPtr<RefreshCodeDialogLayer> dialog = RefreshCodeDialogLayer::create(anyPicture);
        ASSERT_TRUE(dialog);
        places.codeField = centreOf(dialog->getField());
        places.refresh = centreOf(dialog->getRefreshButton());
        places.commit = centreOf(dialog->getCommitButton());
        // The code picture, at the place and size the server draws it (104 × 40).
        const engine::Vec2 left = dialog->getPicture()->getPosition();
        // The position is the middle of the picture's left edge, so half the height comes off to
        // reach the bottom. A position of (500, 300) gives x 500 to 604 and y 280 to 320.
        places.picture = {left.x, left.y - 20, 104, 40};
        work = temp.path();
        fs::create_directories(work / "data");
    }
    void TearDown() override
    {
        // The screenshots stay in the build tree to be looked at.
        const fs::path kept = fs::path(LUMICOT_BINARY_DIR) / "shots" / "e2e_login";
        std::error_code ignored;
        fs::create_directories(kept, ignored);
        // The test's name goes in front of each file, so that equally named shots such as "home"
        // from different tests don't overwrite each other.
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The directory is missing when the test stopped before the game took a shot, and
        // iterating over it would throw.
        if (fs::is_directory(work / "shots"))
            for (const auto& entry : fs::directory_iterator(work / "shots"))
                fs::copy_file(entry.path(), kept / (test + "_" + entry.path().filename().string()),
                              fs::copy_options::overwrite_existing, ignored);
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
        EngineTest::TearDown();
    }

    // The account panel opened, the account typed and the password field given the keyboard.
    std::string openPanelAndType(const std::string& account, const std::string& password)
    {
        // Expects the start screen. Login is left untapped, so a caller can take a shot of the
        // filled panel first.
        return "wait 1\n" + tapAt(places.play) + "wait 1\n" + tapAt(places.account) + "type " + account + "\n" +
               tapAt(places.password) + "type " + password + "\nkey return\n";
    }
    fs::path signal(const std::string& name) const { return work / name; }
    // Names the same file as signal(), so each name awaited in a script needs a matching entry in
    // the signals passed to play.
    std::string await(const std::string& name) const { return "await " + signal(name).string() + " 60\n"; }

    // The server must already be started, as its address goes into the game's environment. The
    // data directory lies in the test's own folder, so no session or setting carries over from
    // another test.
    e2e::ScriptedRun play(ServerProcess& server, const std::string& script, const std::vector<e2e::LogSignal>& signals)
    {
        {
            std::ofstream(work / "script.txt") << script;
        }
        return e2e::runScripted(work,
                                {"--headless", "--script", (work / "script.txt").string(), "--shots",
                                 (work / "shots").string(), "--data-dir", (work / "data").string()},
                                {"LUMICOT_SERVER=" + server.httpBase()}, signals);
    }

    // Null when the picture can't be loaded; callers assert the result before using it.
    engine::RefPtr<engine::Image> shot(const std::string& name) const
    {
        engine::RefPtr<engine::Image> image = engine::Image::create();
        if (!image->initWithImageFile((work / "shots" / (name + ".png")).string())) return nullptr;
        return image;
    }

    testing_support::TempDirectory temp;
    fs::path work;
    Places places;
    std::vector<std::string> savedPaths_;
};

TEST_F(LoginPlayTest, ATypedLoginReachesTheHomeRoom)
{
    ServerProcess server(work / "server");
    ASSERT_TRUE(server.start()) << "the development server did not start";
    // The "typed" shot comes before the login tap, while the account field is still on screen.
    const std::string script = openPanelAndType("10002", ServerProcess::kDemoPassword) + "shot typed\n" +
                               tapAt(places.login) + await("home") + "wait 2\nshot home\n";
    const e2e::ScriptedRun run = play(server, script, {{"MyRoomScene: enter", 1, signal("home")}});
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("LoginScene: enter"), std::string::npos);
    EXPECT_NE(run.log.find("MyRoomScene: enter"), std::string::npos);
    EXPECT_EQ(run.log.find(ServerProcess::kDemoPassword), std::string::npos) << "the typed password is never logged";
    EXPECT_TRUE(fs::exists(work / "data" / "session.token")) << "the session is kept for the next start";
    // The closing newline is part of the match, so a longer account number such as 100021 would
    // not count.
    EXPECT_EQ(e2e::occurrences(run.log, "lumicot: the player's page: " + server.httpBase() + "/p/10002\n"), 1);

    engine::RefPtr<engine::Image> typed = shot("typed"), home = shot("home");
    ASSERT_TRUE(typed && home);
    // The account field shows what was typed: the dark text colour of the field's label.
    const engine::Rect accountField{places.account.x - 100, places.account.y - 15, 200, 30};
    // Compares the three upper bytes of the pixel with their limits and ignores the lowest.
    // 0x50403CFF counts as dark with 80, 64 and 60, while 0xFDF8E2FF fails on its first byte, 253.
    int dark = 0;
    for (int y = int(640 - accountField.getMaxY()); y < int(640 - accountField.getMinY()); ++y)
        for (int x = int(accountField.getMinX()); x < int(accountField.getMaxX()); ++x) {
            const uint32_t p = typed->pixelAt(x, y);
            dark += (p >> 24) < 140 && ((p >> 16) & 0xFF) < 120 && ((p >> 8) & 0xFF) < 100;
        }
    EXPECT_GT(dark, 30) << "the typed account number is drawn in its field";
    // More than half of the 727,040 pixels must differ, which a change within the panel's text
    // alone would not reach.
    EXPECT_GT(countDifferent(*typed, *home, {0, 0, 1136, 640}), 1136 * 640 / 2) << "a new screen, the home room";
}

// `./lumicot play` on a port other than the game's default points the game at the server it
// starts, and prints the logged-in player's page once. The server's database is seeded first
// with a known demo password, at the place the launcher keeps it.
TEST_F(LoginPlayTest, PlayOnAnotherPortReachesItsServerAndPrintsThePageOnce)
{
    const fs::path xdg = work / "xdg";
    fs::create_directories(xdg);
    // Declared outside the block because the port outlives the seeding server. That object must be
    // gone before the launcher takes over the same directory and port.
    int port = 0;
    {
        ServerProcess seeding((xdg / "lumicot-server").string());
        ASSERT_TRUE(seeding.start());
        port = seeding.httpPort();
    }
    // On the default port, a game that ignored the launcher's setting would pass as well.
    ASSERT_NE(port, 8700);
    ::unsetenv("LUMICOT_SERVER");
    const std::string script = openPanelAndType("10002", ServerProcess::kDemoPassword) + tapAt(places.login) +
                               await("home") + "wait 1\nshot home\n";
    {
        std::ofstream(work / "script.txt") << script;
    }
    // The last argument swaps the game binary for the launcher script, and "play" is its
    // subcommand. No LUMICOT_SERVER is passed, so the game can learn the address only through the
    // launcher.
    const e2e::ScriptedRun run = e2e::runScripted(
        work,
        {"play", "--headless", "--script", (work / "script.txt").string(), "--shots", (work / "shots").string(),
         "--data-dir", (work / "data").string()},
        {"LUMICOT_BUILD_DIR=" LUMICOT_BINARY_DIR, "LUMICOT_SERVER_HTTP_PORT=" + std::to_string(port),
         "XDG_DATA_HOME=" + xdg.string()},
        {{"MyRoomScene: enter", 1, signal("home")}}, std::chrono::seconds(300), LUMICOT_SOURCE_DIR "/lumicot");
    ASSERT_EQ(run.status, 0) << run.log;
    const std::string page = "lumicot: the player's page: http://127.0.0.1:" + std::to_string(port) + "/p/10002\n";
    EXPECT_EQ(e2e::occurrences(run.log, page), 1) << run.log;
    // The count above matches the exact address; this one matches the wording alone, so a second
    // page line with another address fails too.
    EXPECT_EQ(e2e::occurrences(run.log, "the player's page"), 1);
    // Read from the directory seeded above, which ties the login to the launcher's own server and
    // not to another one that happens to be running.
    EXPECT_NE(e2e::readLog(xdg / "lumicot-server" / "server.log").find("/account/login"), std::string::npos)
        << "the login went to the server the launcher started";
}

// Adds nothing to the fixture; it gives the verification test a suite name of its own to be run or
// filtered by.
class VerificationPlayTest : public LoginPlayTest {};

// Four logins in a row. The first two are refused outright, and the third brings the picture,
// which is swapped once and then answered, only for the wrong password to be refused. The fourth
// has the right password, must still pass a picture, and reaches the home room.
TEST_F(VerificationPlayTest, WrongPasswordsBringThePictureASwapAndTheRightCodeTheHomeRoom)
{
    // With a fixed code the script can type the answer without reading the picture, and the same
    // code holds after the swap and in the second round.
    ServerProcess server(work / "server", {"--fixed-verify-code", "4071"});
    ASSERT_TRUE(server.start()) << "the development server did not start";
    const std::string refused = "login refused for account 10002";
    const std::string picture = "a verification picture for account 10002";
    // This password's eight characters are what the eight backspaces further down remove; change
    // one and the other must follow.
    std::string script = openPanelAndType("10002", "wrong-pw");
    script += tapAt(places.login) + await("refused-1");
    script += "wait 2.5\n" + tapAt(places.login) + await("refused-2"); // the toast goes first
    script += "wait 2.5\n" + tapAt(places.login) + await("picture-1") + "wait 0.5\nshot dialog\n";
    // Both shots wait for their own picture's log line plus half a second, so that the dialog has
    // time to draw it.
    script += tapAt(places.refresh) + await("picture-2") + "wait 0.5\nshot swapped\n";
    // The right code ends the third attempt, whose password was wrong: the panel comes back.
    script += tapAt(places.codeField) + "type 4071\nkey return\n" + tapAt(places.commit) + await("refused-3");
    // The field still holds the wrong password after the refusal, so it gets the keyboard back and
    // is emptied before the right one is typed.
    script += "wait 2.5\n" + tapAt(places.password);
    for (int i = 0; i < 8; ++i) script += "key backspace\n";
    script += "type " + std::string(ServerProcess::kDemoPassword) + "\nkey return\n";
    script += tapAt(places.login) + await("picture-3") + "wait 0.5\n";
    script += tapAt(places.codeField) + "type 4071\nkey return\n" + tapAt(places.commit) + await("home") +
              "wait 2\nshot home\n";
    // The number is which occurrence of the text raises the signal, so one log line can serve
    // several steps: the first, second and third refusal each release a different await.
    const e2e::ScriptedRun run = play(server, script,
                                      {{refused, 1, signal("refused-1")},
                                       {refused, 2, signal("refused-2")},
                                       {picture, 1, signal("picture-1")},
                                       {picture, 2, signal("picture-2")},
                                       {refused, 3, signal("refused-3")},
                                       {picture, 3, signal("picture-3")},
                                       {"MyRoomScene: enter", 1, signal("home")}});
    ASSERT_EQ(run.status, 0) << run.log;
    // The totals equal the highest occurrence awaited, so an extra refusal or picture after the
    // last signal also fails.
    EXPECT_EQ(e2e::occurrences(run.log, refused), 3) << run.log;
    EXPECT_EQ(e2e::occurrences(run.log, picture), 3);
    EXPECT_NE(run.log.find("MyRoomScene: enter"), std::string::npos);
    EXPECT_EQ(run.log.find(ServerProcess::kDemoPassword), std::string::npos) << "the typed password is never logged";
    EXPECT_FALSE(fs::exists(work / "data" / "verify-code.png")) << "the round is over, its picture gone";

    engine::RefPtr<engine::Image> dialog = shot("dialog"), swapped = shot("swapped"), home = shot("home");
    ASSERT_TRUE(dialog && swapped && home);
    // The server's picture is digits on noise: many colours where the dialog shows it.
    std::map<uint32_t, int> colours;
    // Counts distinct colours over the picture's 104 × 40 = 4160 pixels; a plain panel or an empty
    // frame would give only a few.
    for (int y = int(640 - places.picture.getMaxY()); y < int(640 - places.picture.getMinY()); ++y)
        for (int x = int(places.picture.getMinX()); x < int(places.picture.getMaxX()); ++x) ++colours[dialog->pixelAt(x, y)];
    EXPECT_GT(colours.size(), 50u) << "the code picture is on screen";
    // "看不清" swaps the picture and nothing else of the dialog.
    EXPECT_GT(countDifferent(*dialog, *swapped, places.picture), 500);
    // A strip starting 40 points above the picture and 100 high. With the picture's top at y 320
    // it spans y 360 to 460, rows 180 to 279, and not one pixel there may change in the swap.
    const engine::Rect text{places.picture.getMinX(), places.picture.getMaxY() + 40, 500, 100};
    EXPECT_EQ(countDifferent(*dialog, *swapped, text), 0);
    EXPECT_GT(countDifferent(*dialog, *home, {0, 0, 1136, 640}), 1136 * 640 / 2) << "the home room";
}

} // namespace
