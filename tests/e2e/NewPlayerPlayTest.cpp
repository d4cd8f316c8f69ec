// A new player makes a role through the built game, headless, against a development server
// started by the test: the typed login, the gender choice, the style screen and the closing
// screen, then the first room; the server's player page names the new role.
#include "tests/e2e/ScriptedGame.h"
#include "tests/e2e/ShotPixels.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "game/account/LoginScene.h"
#include "game/app/UserAccount.h"
#include "game/editors/CreateFinishScene.h"
#include "game/editors/CreateRoleScene.h"
#include "game/editors/CreateStyleScene.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "tests/support/BoneRegions.h"
#include "tests/support/EngineTest.h"
#include "server/SqliteStorage.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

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

constexpr int kServedEyes = 310030011; // a face part the server serves (the only female one)
constexpr int kMouth = 310050012;

engine::RefPtr<engine::Image> shotIn(const fs::path& folder, const std::string& name)
{
    engine::RefPtr<engine::Image> shot = engine::Image::create();
    if (!shot->initWithImageFile((folder / (name + ".png")).string())) return nullptr;
    return shot;
}

// Shot pixels inside the widget `tag` of `file` (laid out at the headless size); with `above`,
// the box of the avatar's head standing on that widget (its feet 20 points over the widget's
// bottom, the head the top quarter of a figure some 190 points tall at the screens' scale).
e2e::Region regionOf(const char* file, int tag, bool above = false)
{
    auto* files = engine::FileUtils::getInstance();
    const std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
    engine::RefPtr<engine::ui::Widget> layout = engine::ui::LayoutReader::widgetFromFile(file, {1136, 640});
    files->setSearchPaths(saved);
    engine::ui::Widget* widget = layout ? layout->seekWidgetByTag(tag) : nullptr;
    if (!widget) return {0, 0, 0, 0};
    const engine::Size size = widget->getContentSize();
    const engine::Vec2 low = widget->convertToWorldSpace({0, 0});
    const engine::Vec2 high = widget->convertToWorldSpace({size.width, size.height});
    if (above) {
        const int middle = int((low.x + high.x) / 2), feet = 640 - int(low.y) - 20;
        return e2e::Region{middle - 50, std::max(feet - 190, 0), middle + 50, feet - 120};
    }
    return e2e::Region{int(low.x), std::max(640 - int(high.y), 0), int(high.x), std::min(640 - int(low.y), 640)};
}

int changedPixels(const engine::Image& a, const engine::Image& b, const e2e::Region& r)
{
    int changed = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const uint8_t* p = a.getData() + (size_t(y) * a.getWidth() + x) * 4;
            const uint8_t* q = b.getData() + (size_t(y) * b.getWidth() + x) * 4;
            if (std::abs(p[0] - q[0]) > 16 || std::abs(p[1] - q[1]) > 16 || std::abs(p[2] - q[2]) > 16) ++changed;
        }
    }
    return changed;
}

// Where the style screen's stand shows `bones` of a new female role, from the screen built here.
std::map<std::string, lumicot::test::PixelBox> styleBoneRegions(const std::vector<std::string>& bones)
{
    std::map<std::string, lumicot::test::PixelBox> regions;
    auto* files = engine::FileUtils::getInstance();
    const std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
    testing_support::TempDirectory writable;
    files->setWritablePath(writable.path() + "/");
    ResTable::destroyInstance();
    ResTable::getInstance()->init();
    KessaHouse::Protocol_RoleInfo role;
    role.uid = 7;
    role.gender = 1;
    {
        engine::RefPtr<engine::Scene> scene(CreateStyleScene::createSceneWithRoleInfo(role));
        CreateStyleScene* style = scene ? CreateStyleScene::fromScene(scene.get()) : nullptr;
        if (style && style->getAvatar()) {
            engine::Director::getInstance()->runWithScene(scene.get());
            lumicot::test::stepFrames(2);
            for (const std::string& bone : bones)
                if (auto box = lumicot::test::boneRegionInShot(style->getAvatar()->getFrontArmature(), bone, 640))
                    regions[bone] = *box;
        }
    }
    lumicot::test::resetDirector();
    CharacterManager::destroyInstance();
    ResTable::destroyInstance();
    files->setSearchPaths(saved);
    return regions;
}

// The part category of a face item's ID (its digits after the sex: 001 face, 004 nose, ...).
int faceKind(int64_t id) { return int(id / 10000 % 1000); }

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

        // With the web host stored the player also throws twice and picks served eyes and a
        // mouth in the face editor; the fresh run goes straight through.
        const std::string faceEditor =
            "shot style\ntap @widget:145\nwait 0.5\nshot throw1\ntap @widget:145\nwait 0.5\nshot throw2\n"
            "tap @widget:146\nwait 1.5\nshot face_editor\ntap @tab:111103\nwait 0.5\n"
            "tap @card:item," + std::to_string(kServedEyes) + "\nawait " + (work / "eyes").string() + " 30\nwait 1.5\n"
            "shot face_eyes\ntap @tab:111105\nwait 0.5\ntap @card:item," + std::to_string(kMouth) +
            "\nwait 1\nshot face_editor_chosen\ntap @widget:185\nwait 1\nshot style_chosen\n";
        const std::string script = "wait 1\n" + play + "wait 1\n" + account + "type 10006\n" + password + "type " +
                                   ServerProcess::kDemoPassword + "\nkey return\n" + login + "await " +
                                   (work / "gender").string() + " 60\nwait 1\nshot gender\n" + female +
                                   "wait 1.5\n" + (webHostStored ? faceEditor : "shot style\n") + done +
                                   "wait 2\nshot finish\nwait 1\nshot finish_later\n" + finish + "wait 0.6\nshot loading\nawait " +
                                   (work / "home").string() + " 60\nwait 2\nshot home\n";
        std::ofstream(work / "script.txt") << script;
        const e2e::ScriptedRun run = e2e::runScripted(
            work,
            {"--headless", "--seed", "3", "--script", (work / "script.txt").string(), "--shots", (work / "shots").string(),
             "--data-dir", (work / "data").string()},
            {"LUMICOT_SERVER=" + server.httpBase()},
            {{"no role yet, off to role creation", 1, work / "gender"},
             {"MyRoomScene: enter", 1, work / "home"},
             {"/packages/" + std::to_string(kServedEyes) + ".zip status=200", 1, work / "eyes",
              work / "server.log"}});
        const fs::path kept = fs::path(LUMICOT_BINARY_DIR) / "shots" / (webHostStored ? "e2e_new_player" : "e2e_new_player_fresh");
        fs::create_directories(kept);
        if (fs::is_directory(work / "shots")) fs::copy(work / "shots", kept, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        ASSERT_EQ(run.status, 0) << run.log;
        EXPECT_NE(run.log.find("CreateFinishScene::createRoleCallback"), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("MyRoomScene: enter"), std::string::npos);

        if (webHostStored) {
            const fs::path shots = work / "shots";
            // Each throw changes the head on the stand, not the body below it.
            const e2e::Region head = regionOf(CreateStyleScene::kLayoutFile, CreateStyleScene::kStandTag, true);
            auto style = shotIn(shots, "style"), throw1 = shotIn(shots, "throw1"), throw2 = shotIn(shots, "throw2");
            ASSERT_TRUE(style && throw1 && throw2);
            // The new role stands in the female defaults: their top and skirt on their bones.
            auto bones = styleBoneRegions({"chest", "pelvis"});
            ASSERT_EQ(bones.size(), 2u);
            const std::vector<fs::path> content = {fs::path(LUMICOT_SOURCE_DIR) / "content"};
            for (const auto& [bone, id] : {std::pair{"chest", 1002}, std::pair{"pelvis", 1003}}) {
                const auto colour = lumicot::test::itemColour(id, content);
                ASSERT_TRUE(colour);
                EXPECT_GT(lumicot::test::pixelsNear(*style, bones[bone], *colour, 8), 30) << bone;
            }
            EXPECT_GT(changedPixels(*style, *throw1, head), 40);
            EXPECT_GT(changedPixels(*throw1, *throw2, head), 40);
            // The closing screen's lights swing: two shots a second apart differ there, and the
            // finish button stands still at its full size.
            auto finish1 = shotIn(shots, "finish"), finish2 = shotIn(shots, "finish_later");
            ASSERT_TRUE(finish1 && finish2);
            EXPECT_GT(changedPixels(*finish1, *finish2,
                                    regionOf(CreateFinishScene::kLayoutFile, CreateFinishScene::kLightPanelTag)),
                      200);
            EXPECT_LT(changedPixels(*finish1, *finish2,
                                    regionOf(CreateFinishScene::kLayoutFile, CreateFinishScene::kFinishTag)),
                      20);
            // The style screen after the editor shows the face chosen there.
            auto chosen = shotIn(shots, "style_chosen");
            ASSERT_TRUE(chosen);
            EXPECT_GT(changedPixels(*throw2, *chosen, head), 20);

            server.stop();
            server::SqliteStorage storage((work / "server" / "lumicot.sqlite").string());
            const auto account = storage.findAccount(10006);
            ASSERT_TRUE(account.has_value());
            const auto role = storage.findRole(account->uid);
            ASSERT_TRUE(role.has_value());
            EXPECT_EQ(role->gender, 1);
            EXPECT_EQ(role->part4, kServedEyes);
            EXPECT_EQ(role->part7, kMouth);
            EXPECT_EQ(faceKind(role->part6), 1) << role->part6;
            EXPECT_EQ(faceKind(role->part10), 6) << role->part10;
            EXPECT_EQ(faceKind(role->part11), 4) << role->part11;
            for (int64_t zero : {role->part3, role->part5, role->part8, role->part9}) EXPECT_EQ(zero, 0);
            EXPECT_TRUE(role->finery.empty());
            EXPECT_EQ(role->nickname, "新来的");
            EXPECT_EQ(role->uin, 10006u);
            // Stored without the host's part; the answer puts this server's address in front.
            const std::string icon = UserAccount::generateKessaUserIcon(10006, 100);
            EXPECT_EQ(icon.substr(icon.size() - role->extra.size()), role->extra);
            EXPECT_EQ(role->extra, "/avatar/10006/10006/100");
            ASSERT_TRUE(server.start());
        }

        // The server holds the role under the account's name: its player page exists now.
        httplib::Client client("127.0.0.1", server.httpPort());
        auto page = client.Get("/p/10006");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->body.find("新来的"), std::string::npos);
    }
}

} // namespace
