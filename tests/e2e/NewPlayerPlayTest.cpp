// A new player makes a role through the built game, headless, against a development server
// started by the test: the typed login, the gender choice, the style screen and the closing
// screen, then the first room; the server's player page names the new role.
#include "tests/e2e/ScriptedGame.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "game/account/LoginScene.h"
#include "game/editors/CreateFinishScene.h"
#include "game/editors/CreateRoleScene.h"
#include "game/editors/CreateStyleScene.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using lumicot::test::ServerProcess;

std::string tapAt(engine::ui::Widget* widget)
{
    const engine::Size size = widget->getContentSize();
    const engine::Vec2 at = widget->convertToWorldSpace({size.width / 2, size.height / 2});
    char line[64];
    std::snprintf(line, sizeof line, "tap %.0f %.0f\n", at.x, at.y);
    return line;
}

// The centre of the widget of `tag` in `file`, laid out at the headless screen's size.
std::string tapOn(const char* file, int tag)
{
    engine::RefPtr<engine::ui::Widget> layout = engine::ui::LayoutReader::widgetFromFile(file, {1136, 640});
    engine::ui::Widget* widget = layout ? layout->seekWidgetByTag(tag) : nullptr;
    return widget ? tapAt(widget) : std::string();
}

class NewPlayerPlayTest : public lumicot::test::EngineTest {};

TEST_F(NewPlayerPlayTest, ANewPlayerMakesARoleAndArrivesInItsRoom)
{
    auto* files = engine::FileUtils::getInstance();
    const std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
    const std::string play = tapOn("LoginUI_1.json", LoginScene::kPlayButton);
    const std::string account = tapOn("LoginUI_1.json", LoginScene::kAccountField);
    const std::string password = tapOn("LoginUI_1.json", LoginScene::kPasswordField);
    const std::string login = tapOn("LoginUI_1.json", LoginScene::kLoginButton);
    const std::string female = tapOn(CreateRoleScene::kLayoutFile, CreateRoleScene::kFemaleTags[1]);
    const std::string done = tapOn(CreateStyleScene::kLayoutFile, CreateStyleScene::kDoneTag);
    const std::string finish = tapOn(CreateFinishScene::kLayoutFile, CreateFinishScene::kFinishTag);
    files->setSearchPaths(saved);
    for (const std::string* tap : {&play, &account, &password, &login, &female, &done, &finish})
        ASSERT_FALSE(tap->empty());

    // With the web host stored, and with a fresh data directory where only LUMICOT_SERVER names
    // the server (on a free port, not the default one): the role's picture address must name it.
    for (const bool webHostStored : {true, false}) {
        SCOPED_TRACE(webHostStored ? "web host stored" : "fresh data directory");
        testing_support::TempDirectory temp;
        const fs::path work = temp.path();
        fs::create_directories(work / "data");
        ServerProcess server((work / "server").string());
        ASSERT_TRUE(server.start());
        if (webHostStored)
            std::ofstream(work / "data" / "UserDefault.json") << "{\"kWebHost\": \"" << server.httpBase() << "\"}";

        const std::string script = "wait 1\n" + play + "wait 1\n" + account + "type 10006\n" + password + "type " +
                                   ServerProcess::kDemoPassword + "\nkey return\n" + login + "await " +
                                   (work / "gender").string() + " 60\nwait 1\nshot gender\n" + female +
                                   "wait 1.5\nshot style\n" + done + "wait 2\nshot finish\n" + finish + "await " +
                                   (work / "home").string() + " 60\nwait 2\nshot home\n";
        std::ofstream(work / "script.txt") << script;
        const e2e::ScriptedRun run = e2e::runScripted(
            work,
            {"--headless", "--seed", "3", "--script", (work / "script.txt").string(), "--shots", (work / "shots").string(),
             "--data-dir", (work / "data").string()},
            {"LUMICOT_SERVER=" + server.httpBase()},
            {{"no role yet, off to role creation", 1, work / "gender"}, {"MyRoomScene: enter", 1, work / "home"}});
        const fs::path kept = fs::path(LUMICOT_BINARY_DIR) / "shots" / (webHostStored ? "e2e_new_player" : "e2e_new_player_fresh");
        fs::create_directories(kept);
        if (fs::is_directory(work / "shots")) fs::copy(work / "shots", kept, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        ASSERT_EQ(run.status, 0) << run.log;
        EXPECT_NE(run.log.find("CreateFinishScene::createRoleCallback"), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("MyRoomScene: enter"), std::string::npos);

        // The server holds the role under the account's name: its player page exists now.
        httplib::Client client("127.0.0.1", server.httpPort());
        auto page = client.Get("/p/10006");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->body.find("新来的"), std::string::npos);
    }
}

} // namespace
