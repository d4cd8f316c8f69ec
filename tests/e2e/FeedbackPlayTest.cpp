// The feedback form typed into in the game binary against a development server started by the
// test: what the server stores is the text as typed, stripped at both ends, its line break kept.
#include "tests/e2e/ScriptedGame.h"

#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "game/account/LoginScene.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

namespace {

namespace fs = std::filesystem;
using lumicot::test::ServerProcess;

// Plays the feedback form end to end and checks the outcome in two places, the screen and the
// server's database. The test loads the login and settings layouts in its own process only to
// learn where widgets sit, and turns those points into a tap-and-type script. The game then runs
// that script against a server started beforehand, with log signals telling the script when to go
// on. Afterwards two screenshots are compared pixel by pixel and the stored row is read. The
// fixture sets the content search path first, because the layouts are looked up through it.
engine::Vec2 centreOf(engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

// Rounds to whole design points, y counted upwards from the bottom: (568, 176.6) becomes "tap 568
// 177". The newline ends the command, so results can be joined directly.
std::string tapAt(const engine::Vec2& point)
{
    char line[64];
    std::snprintf(line, sizeof line, "tap %.0f %.0f\n", point.x, point.y);
    return line;
}

// Every stored feedback as (title, text).
std::vector<std::pair<std::string, std::string>> storedFeedback(const fs::path& database)
{
    std::vector<std::pair<std::string, std::string>> rows;
    sqlite3* db = nullptr;
    // Read-only mode keeps the check from creating a missing database. SQLite can hand back a
    // handle even when opening fails, hence the close here; the empty result then fails the
    // caller's row count.
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT text1, text2 FROM feedback ORDER BY id", -1, &statement, nullptr) == SQLITE_OK) {
        // The column pointers last only until the next step, so the strings copy the bytes at
        // once.
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                              reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    }
    // The statement has to go before the connection, since sqlite3_close refuses while one is
    // open. Finalizing a null statement, after a failed prepare, does nothing.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

class FeedbackPlayTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        // FileUtils is one shared instance, so the old paths are kept for TearDown to put back for
        // later tests.
        savedPaths_ = files->getSearchPaths();
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        work = temp.path();
        fs::create_directories(work / "data");
    }
    void TearDown() override
    {
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
        EngineTest::TearDown();
    }
    // Returns a value, which rules out ASSERT; a missing tag marks the test failed and yields (0,
    // 0), and the script is still built.
    engine::Vec2 centreIn(engine::ui::Widget* layout, int tag)
    {
        engine::ui::Widget* widget = layout ? layout->seekWidgetByTag(tag) : nullptr;
        EXPECT_NE(widget, nullptr) << "tag " << tag;
        return widget ? centreOf(widget) : engine::Vec2();
    }

    testing_support::TempDirectory temp;
    fs::path work;
    std::vector<std::string> savedPaths_;
};

TEST_F(FeedbackPlayTest, TypedFeedbackIsStoredStrippedWithItsLineBreak)
{
    ServerProcess server(work / "server");
    ASSERT_TRUE(server.start()) << "the development server did not start";

    // Loaded at the headless screen's 1136 × 640, so that the positions match those in the running
    // game.
    engine::RefPtr<engine::ui::Widget> login = engine::ui::LayoutReader::widgetFromFile("LoginUI_1.json", {1136, 640});
    engine::RefPtr<engine::ui::Widget> settings = engine::ui::LayoutReader::widgetFromFile("SettingUI_1.json", {1136, 640});
    ASSERT_TRUE(login && settings);
    // The feedback box moves up with the keyboard, to the visible height less its own height
    // plus 50; the host's text view stays on the text area it was framed on.
    engine::ui::Widget* box = settings->seekWidgetByTag(98);
    ASSERT_NE(box, nullptr);
    const float boxBottom = box->convertToWorldSpace({0, 0}).y;
    // The risen position is 640 - height + 50, and the anchor's share of the height leads from
    // there to the bottom edge. A box 300 high with anchor 0.5 would give 640 - 300 + 50 - 150 =
    // 240.
    const float shownBottom = 640 - box->getContentSize().height + 50 - box->getAnchorPoint().y * box->getContentSize().height;
    // The button is tapped while the box is up, so its resting centre is shifted by the box's
    // rise. The taps on tags 90 and 100 come before that and use resting positions.
    const engine::Vec2 submit = centreIn(settings.get(), 101) + engine::Vec2(0, shownBottom - boxBottom);
    engine::ui::Widget* area = settings->seekWidgetByTag(100);
    ASSERT_NE(area, nullptr);
    const engine::Vec2 areaOrigin = area->convertToWorldSpace({0, 0}) + engine::Vec2(0, shownBottom - boxBottom);
    const engine::Rect textArea{areaOrigin.x, areaOrigin.y, area->getContentSize().width, area->getContentSize().height};
    // The user card is placed by the home room at the top left; its head opens the settings.
    const engine::Vec2 head{68, 568};

    // The awaited paths must equal those given to runScripted below. The extra blanks before the
    // first typed line and after the second are there to be stripped, while the return between
    // them must survive. The "form" shot precedes the typing and "typed" follows it, which makes
    // them comparable.
    std::string script = "wait 1\n" + tapAt(centreIn(login.get(), LoginScene::kPlayButton)) + "wait 1\n" +
                         tapAt(centreIn(login.get(), LoginScene::kAccountField)) + "type 10002\n" +
                         tapAt(centreIn(login.get(), LoginScene::kPasswordField)) + "type " +
                         ServerProcess::kDemoPassword + "\nkey return\n" +
                         tapAt(centreIn(login.get(), LoginScene::kLoginButton)) + "await " + (work / "home").string() +
                         " 60\nwait 2\n" + tapAt(head) + "wait 1\n" + tapAt(centreIn(settings.get(), 90)) +
                         "wait 0.5\n" + tapAt(centreIn(settings.get(), 100)) +
                         "wait 0.5\nshot form\ntype   很好玩的游戏，推荐给朋友\nkey return\ntype 谢谢！  \nwait 0.5\nshot typed\n" + tapAt(submit) +
                         "wait 0.3\nshot submitted\n" +
                         "await " + (work / "stored").string() + " 30\nwait 0.5\nshot sent\n";
    {
        // The unnamed stream closes at the end of the statement, so the script is fully on disk
        // before the game starts.
        std::ofstream(work / "script.txt") << script;
    }
    const e2e::ScriptedRun run = e2e::runScripted(
        work,
        {"--headless", "--script", (work / "script.txt").string(), "--shots", (work / "shots").string(), "--data-dir",
         (work / "data").string()},
        {"LUMICOT_SERVER=" + server.httpBase()},
        {{"MyRoomScene: enter", 1, work / "home"},
         {"http POST /cgi/feedback status=200", 1, work / "stored", fs::path(work / "server.log")}});
    // The screenshots stay in the build tree to be looked at.
    const fs::path kept = fs::path(LUMICOT_BINARY_DIR) / "shots" / "e2e_login";
    std::error_code ignored;
    // Done before the status is asserted, so the pictures survive a failed run. The error code
    // overloads keep a missing shot from throwing.
    fs::create_directories(kept, ignored);
    for (const char* name : {"form.png", "typed.png", "submitted.png", "sent.png"})
        fs::copy_file(work / "shots" / name, kept / (std::string("feedback_") + name), fs::copy_options::overwrite_existing,
                      ignored);
    ASSERT_EQ(run.status, 0) << run.log << script;
    // What typing changed on screen lies inside the risen box's text area.
    engine::RefPtr<engine::Image> form = engine::Image::create(), typed = engine::Image::create();
    ASSERT_TRUE(form->initWithImageFile((work / "shots" / "form.png").string()));
    ASSERT_TRUE(typed->initWithImageFile((work / "shots" / "typed.png").string()));
    int inside = 0, outside = 0;
    // Image rows run downwards and design points upwards, so each pixel's centre is flipped: row 0
    // becomes 639.5 and row 639 becomes 0.5.
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 1136; ++x) {
            if (form->pixelAt(x, y) == typed->pixelAt(x, y)) continue;
            (textArea.containsPoint({float(x) + 0.5f, 640 - float(y) - 0.5f}) ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 300) << "the typed text shows in its box";
    EXPECT_EQ(outside, 0) << "and nowhere else";
    const auto rows = storedFeedback(work / "server" / "lumicot.sqlite");
    // Fatal, because the next lines index the first row.
    ASSERT_EQ(rows.size(), 1u) << run.log;
    EXPECT_EQ(rows[0].first, "Lumicot反馈测试");
    EXPECT_EQ(rows[0].second, "很好玩的游戏，推荐给朋友\n谢谢！");

}

} // namespace
