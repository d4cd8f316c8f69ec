// The built game started again and again on one data directory against a development server
// process: the lists the first start installed are kept, and newer lists replace them.
#include "tests/e2e/ServedGame.h"

#include "tests/support/TempDirectory.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using e2e::LogCue;

constexpr int64_t kPlayerAccount = 10001; // 小美, whose hair comes with the served material list

// The served category list of `content` given a new version and one more category.
bool publishNewerCategories(const fs::path& content, int version)
{
    const fs::path served = content / "served";
    rapidjson::Document manifest;
    manifest.Parse(e2e::readAll(served / "manifest.json").c_str());
    if (manifest.HasParseError() || !manifest.HasMember("category")) return false;
    manifest["category"]["version"].SetInt(version);
    const fs::path listFile = served / manifest["category"]["list"].GetString();
    rapidjson::Document list;
    list.Parse(e2e::readAll(listFile).c_str());
    if (list.HasParseError() || !list.HasMember("decoration")) return false;
    list["version"].SetInt(version);
    rapidjson::Value added(rapidjson::kObjectType);
    auto& allocator = list.GetAllocator();
    added.AddMember("id", 91, allocator);
    added.AddMember("parent_id", 0, allocator);
    added.AddMember("priority", 81, allocator);
    added.AddMember("description", "新春", allocator);
    added.AddMember("version", 1, allocator);
    added.AddMember("min_app_version", 0, allocator);
    list["decoration"].PushBack(added, allocator);
    for (const auto& [document, path] : {std::pair{&manifest, served / "manifest.json"}, std::pair{&list, listFile}}) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document->Accept(writer);
        fs::remove(path); // the copy may be read-only
        std::ofstream(path) << buffer.GetString();
    }
    return true;
}

TEST(RestartPlayTest, EveryStartOnOneDataDirectoryReachesTheHomeRoomAndTakesNewerLists)
{
    testing_support::TempDirectory temp;
    const fs::path work = temp.path();
    // The server's own copy of the content, so that its lists can change between starts.
    const fs::path content = work / "content";
    fs::copy(std::string(LUMICOT_SOURCE_DIR) + "/content", content, fs::copy_options::recursive);
    lumicot::test::ServerProcess server((work / "server").string(), {"--content-dir", content.string()});
    ASSERT_TRUE(server.start()) << "the development server did not start";
    ASSERT_TRUE(e2e::saveDemoSession(server, kPlayerAccount, work / "data"));
    const fs::path serverLog = work / "server.log";

    // The data directory named as a player types it, relative to where the game runs.
    const fs::path dataDir = "data";
    const auto play = [&](int start) {
        const std::string home = "home" + std::to_string(start);
        const std::string script = "wait 1\ntap 568 177\nawait " + home + " 90\nwait 1\nshot " + home + "\n";
        return e2e::runServedGame(work, server, dataDir, script, {LogCue{"MyRoomScene: enter", 1, home}});
    };

    for (int start = 1; start <= 2; ++start) {
        const e2e::ServedRun run = play(start);
        EXPECT_EQ(run.status, 0) << "start " << start << " did not reach the home room\n" << run.log;
        EXPECT_NE(run.log.find("MyRoomScene: enter"), std::string::npos) << run.log;
        // Her hair is known only from the installed material list.
        EXPECT_EQ(run.log.find("is not in the clothing catalogue"), std::string::npos) << run.log;
    }
    std::string log = e2e::readAll(serverLog);
    EXPECT_EQ(e2e::occurrences(log, "GET /lists/category-2.zip status=200"), 1u) << log;
    EXPECT_EQ(e2e::occurrences(log, "GET /lists/material-2.zip status=200"), 1u) << log;

    // The server comes back with a newer category list; the next start installs it over the old.
    server.stop();
    ASSERT_TRUE(publishNewerCategories(content, 3));
    ASSERT_TRUE(server.start());
    const e2e::ServedRun third = play(3);
    EXPECT_EQ(third.status, 0) << third.log;
    log = e2e::readAll(serverLog);
    EXPECT_EQ(e2e::occurrences(log, "GET /lists/category-3.zip status=200"), 1u) << log;
    EXPECT_EQ(e2e::occurrences(log, "GET /lists/material-2.zip status=200"), 1u) << log;
    rapidjson::Document local;
    local.Parse(e2e::readAll(work / "data" / "Download" / "category" / "category_local.json").c_str());
    ASSERT_TRUE(local.IsObject() && local.HasMember("version") && local.HasMember("decoration"));
    EXPECT_EQ(local["version"].GetInt(), 3);
    bool hasNewCategory = false;
    for (const auto& category : local["decoration"].GetArray()) hasNewCategory |= category["id"].GetInt() == 91;
    EXPECT_TRUE(hasNewCategory);
}

} // namespace
