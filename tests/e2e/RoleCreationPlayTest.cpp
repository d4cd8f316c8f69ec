// Role creation through the built game against a development server process: display names the
// server must not take as they are, and a create whose answer the game never gets because the
// role was already made (here by the test's own client of the game port).
#include "tests/e2e/ServedGame.h"

#include "server/AccountService.h"
#include "server/SqliteStorage.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/support/BoneRegions.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

namespace fs = std::filesystem;
using e2e::LogCue;
using lumicot::test::ServerProcess;

// From the saved session (or a login typed as `account`) through the closing screen as a female
// role with the style's first face into the room; `beforeFinish` runs on the closing screen
// before the finish button is tapped.
std::string createRoleScript(const std::string& beforeFinish, int64_t typedAccount = 0)
{
    const std::string login =
        typedAccount == 0 ? "tap 568 177\n"
                          : "tap @widget:2\nwait 1\ntap @widget:5\ntype " + std::to_string(typedAccount) +
                                "\ntap @widget:6\ntype " + ServerProcess::kDemoPassword + "\nkey return\ntap @widget:7\n";
    return "wait 1\n" + login + "await gender 90\nwait 1\ntap @widget:96\nwait 1.5\ntap @widget:143\nwait 2\n" +
           beforeFinish + "tap @widget:733\nawait home 90\nwait 2\nshot home\n";
}

std::optional<KessaHouse::Protocol_RoleInfo> storedRole(const fs::path& serverDir, int64_t account)
{
    server::SqliteStorage storage((serverDir / "lumicot.sqlite").string());
    const auto found = storage.findAccount(account);
    if (!found) return std::nullopt;
    return storage.findRole(found->uid);
}

void keepShots(const fs::path& work, const std::string& folder)
{
    const fs::path kept = fs::path(LUMICOT_BINARY_DIR) / "shots" / folder;
    fs::create_directories(kept);
    if (fs::is_directory(work / "shots"))
        fs::copy(work / "shots", kept, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
}

TEST(RoleCreationPlayTest, DisplayNamesAreCleanedIntoRoleNames)
{
    std::string mix; // 100 characters of one to four bytes
    for (int i = 0; i < 25; ++i) mix += "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    struct Row {
        int64_t account;
        std::string displayName;
        std::string roleName;
        bool typed; // logs in by typing, so the game itself keeps the session
    };
    const std::vector<Row> rows = {
        {20001, "", "default_name", false},
        {20002, mix, mix.substr(0, 63), false}, // the whole characters within 64 bytes
        {20003, std::string("阿\n杰\x01 ", 9), "阿杰", true},
    };
    testing_support::TempDirectory temp;
    const fs::path work = temp.path();
    ServerProcess server((work / "server").string());
    // The accounts go into the server's storage while it is stopped, as an account service would.
    ASSERT_TRUE(server.start());
    server.stop();
    {
        server::SqliteStorage storage((work / "server" / "lumicot.sqlite").string());
        server::AccountService accounts(storage, 24);
        for (const Row& row : rows) accounts.putAccount(row.account, ServerProcess::kDemoPassword, row.displayName);
    }
    ASSERT_TRUE(server.start());

    // The three players make their roles at the same time, each with its own data directory.
    std::vector<e2e::ServedRun> runs(rows.size());
    std::vector<std::thread> players;
    for (size_t i = 0; i < rows.size(); ++i) {
        const fs::path own = work / std::to_string(rows[i].account);
        fs::create_directories(own);
        if (!rows[i].typed) {
            ASSERT_TRUE(e2e::saveDemoSession(server, rows[i].account, own / "data"));
        }
        fs::create_directories(own / "data");
        std::ofstream(own / "data" / "UserDefault.json") << "{\"kWebHost\": \"" << server.httpBase() << "\"}";
        players.emplace_back([&, i, own] {
            runs[i] = e2e::runServedGame(own, server, "data", createRoleScript("", rows[i].typed ? rows[i].account : 0),
                                         {LogCue{"no role yet, off to role creation", 1, "gender"},
                                          LogCue{"MyRoomScene: enter", 1, "home"}});
        });
    }
    for (auto& player : players) player.join();

    // The session the game kept for the name with a line break takes it back at the next start.
    const fs::path typed = work / "20003";
    const std::string session = e2e::readAll(typed / "data" / "session.token");
    EXPECT_EQ(e2e::occurrences(session, "\n"), 4u) << "one field a line";
    fs::remove(typed / "home");
    const e2e::ServedRun again = e2e::runServedGame(typed, server, "data", "wait 1\ntap 568 177\nawait home 90\n",
                                                    {LogCue{"MyRoomScene: enter", 1, "home"}});
    EXPECT_EQ(again.status, 0) << again.log;
    server.stop();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].account);
        keepShots(work / std::to_string(rows[i].account), "e2e_names_" + std::to_string(rows[i].account));
        EXPECT_EQ(runs[i].status, 0) << runs[i].log;
        const auto role = storedRole(work / "server", rows[i].account);
        ASSERT_TRUE(role.has_value()) << runs[i].log;
        EXPECT_EQ(role->nickname, rows[i].roleName);
        EXPECT_LE(role->nickname.size(), 64u);
    }
}

// A session token of `account` from the server's HTTP login.
std::string sessionToken(const ServerProcess& server, int64_t account)
{
    httplib::Client client("127.0.0.1", server.httpPort());
    client.set_read_timeout(60);
    auto result = client.Post("/account/login", httplib::Params{{"account", std::to_string(account)},
                                                                {"password", ServerProcess::kDemoPassword}});
    if (!result || result->status != 200) return {};
    rapidjson::Document json;
    json.Parse(result->body.c_str());
    return json.IsObject() && json.HasMember("token") ? json["token"].GetString() : std::string();
}

TEST(RoleCreationPlayTest, ARoleStoredWhoseAnswerWasLostStillLeadsIntoTheRoom)
{
    constexpr int64_t kNewcomer = 10006;
    testing_support::TempDirectory temp;
    const fs::path work = temp.path();
    ServerProcess server((work / "server").string());
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(e2e::saveDemoSession(server, kNewcomer, work / "data"));
    // The first room's guides, which shade the screen, count as seen.
    std::ofstream(work / "data" / "UserDefault.json")
        << "{\"kWebHost\": \"" << server.httpBase()
        << "\", \"IndexZhuangbaiLayerIsPlayed\": true, \"IndexZhuangbaiDecoLayerIsPlayed\": true, "
           "\"IndexZhuangbaiClosetLayerIsPlayed\": true, \"IndexRoomRandomLayerIsPlayed\": true, "
           "\"IndexRoomCheckInLayerIsPlayed\": true}";

    // While the game waits on its closing screen, the test's client of the game port makes the
    // account's role (male, a shirt on): the game's own create is then refused as a second role.
    std::thread maker([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < until && !fs::exists(work / "at-finish"))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string token = sessionToken(server, kNewcomer);
        if (!token.empty()) {
            server::test::GameClient client(server.gamePort());
            if (client.open(token)) {
                KessaHouse::C2S_LoginAndGetUid login;
                login.account = std::to_string(kNewcomer);
                client.uid = client.call<KessaHouse::S2C_LoginAndGetUid>(login).uid;
                KessaHouse::C2S_CreateRole create;
                create.role.uid = client.uid;
                create.role.gender = 0;
                create.role.nickname = "先到的";
                KessaHouse::Protocol_FineryItem shirt;
                shirt.itemId = 220200001;
                create.role.finery.push_back(shirt);
                EXPECT_EQ(client.call<KessaHouse::S2C_CreateRole>(create).result, 0);
            }
        }
        std::ofstream(work / "created") << "\n";
    });
    // The script waits on the closing screen for `created` before its finish tap, so the test's
    // create always comes first.
    const e2e::ServedRun run = e2e::runServedGame(
        work, server, "data", createRoleScript("shot finish\nawait created 60\n"),
        {LogCue{"no role yet, off to role creation", 1, "gender"}, LogCue{"no role yet", 1, "at-finish"},
         LogCue{"MyRoomScene: enter", 1, "home"}});
    std::ofstream(work / "at-finish") << "\n";
    maker.join();
    keepShots(work, "e2e_lost_answer");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_NE(run.log.find("MyRoomScene: enter"), std::string::npos);
    server.stop();
    const auto role = storedRole(work / "server", kNewcomer);
    ASSERT_TRUE(role.has_value());
    EXPECT_EQ(role->nickname, "先到的") << "the game's refused create stored nothing";
    EXPECT_EQ(role->gender, 0);
    ASSERT_EQ(role->finery.size(), 1u);
    EXPECT_EQ(role->finery[0].itemId, 220200001);
    // In the room the avatar wears the stored role's shirt.
    const auto shirt = lumicot::test::itemColour(220200001, {fs::path(LUMICOT_SOURCE_DIR) / "content"});
    ASSERT_TRUE(shirt);
    engine::RefPtr<engine::Image> home = engine::Image::create();
    ASSERT_TRUE(home->initWithImageFile((work / "shots" / "home.png").string()));
    EXPECT_GT(lumicot::test::pixelsNear(*home, {0, 0, 1136, 640}, *shirt, 8), 30);

    // The game's create was refused, and its role check then found the stored role.
    const std::string serverLog = e2e::readAll(work / "server.log");
    const std::string create = "command=" + std::to_string(KessaHouse::C2S_CreateRole::kCommand) + " result=";
    EXPECT_EQ(e2e::occurrences(serverLog, create), 2u) << serverLog;
    EXPECT_EQ(e2e::occurrences(serverLog, create + "0 "), 1u) << "only the test's create was taken";
    const size_t refused = serverLog.rfind(create);
    ASSERT_NE(refused, std::string::npos);
    EXPECT_NE(serverLog.find("command=" + std::to_string(KessaHouse::C2S_LoadRole::kCommand) + " result=0", refused),
              std::string::npos)
        << serverLog;
}

} // namespace
