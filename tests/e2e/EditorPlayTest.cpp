// The decoration editor played headless against a development server process: furnishing and
// saving, suits with a package the server lacks for a while, and a server that dies before a
// save. What the server keeps afterwards is read from its database. Shots go to
// <build>/test-output/editor/<run>/.
#include "tests/e2e/ShotPixels.h"

#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "game/account/LoginScene.h"
#include "game/editors/CircleMenu.h"
#include "game/editors/CreateFinishScene.h"
#include "game/editors/CreateRoleScene.h"
#include "game/editors/CreateStyleScene.h"
#include "game/editors/DecoScene.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include <httplib.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::countOther;
using e2e::countPixels;
using e2e::Region;
using lumicot::test::ServerProcess;

constexpr int64_t kStarterAccount = 10001; // 小美, who lives in the starter room
constexpr int64_t kNewAccount = 10006;     // no role yet: role creation, then the starter room

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string tail(const std::string& text, size_t length = 3000)
{
    return text.size() > length ? text.substr(text.size() - length) : text;
}

size_t occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

// Something the test does while the game runs: once the shot `shot` has been saved (or, with no
// shot named, once `logLine` shows in the log `log`), `act` runs and then the file `marker`
// appears in the run's folder for the script's `await`.
struct Cue {
    std::string shot;
    std::string marker;
    std::function<void()> act = {};
    std::string logLine = {};
    fs::path log = {};
    size_t count = 1; // the log line's occurrences needed
};

struct GameRun {
    int status = -1;
    std::string log;
};

// (id, wire rotation, tile x, tile y, height in hundredths), in the room's order.
using Placed = std::tuple<int, int, int, int, int>;

std::string describe(const std::vector<Placed>& room)
{
    std::string text;
    for (const auto& [id, rotation, x, y, z] : room)
        text += "  {" + std::to_string(id) + ", " + std::to_string(rotation) + ", " + std::to_string(x) + ", " +
                std::to_string(y) + ", " + std::to_string(z) + "},\n";
    return text;
}

class EditorPlayTest : public ::testing::Test {
public:
    // The server on its own copy of the content, so that a run can take a package away.
    void startServer(bool ownContent = false)
    {
        std::vector<std::string> settings;
        if (ownContent) {
            fs::copy(std::string(LUMICOT_SOURCE_DIR) + "/content", content(), fs::copy_options::recursive);
            settings = {"--content-dir", content().string()};
        }
        server = std::make_unique<ServerProcess>((work() / "server").string(), settings);
        ASSERT_TRUE(server->start()) << "the development server did not start";
        ASSERT_TRUE(saveSession());
    }

    fs::path work() const { return temp.path(); }
    fs::path data() const { return work() / "data"; }
    fs::path content() const { return work() / "content"; }
    fs::path database() const { return work() / "server" / "lumicot.sqlite"; }
    fs::path serverLog() const { return work() / "server.log"; }

    // The demo player logged in over HTTP, the session left where the desktop host keeps it,
    // so the login screen's play button resumes it as a returning player's would.
    bool saveSession()
    {
        httplib::Client client("127.0.0.1", server->httpPort());
        client.set_connection_timeout(10);
        client.set_read_timeout(60);
        httplib::Result result =
            client.Post("/account/login", httplib::Params{{"account", std::to_string(kStarterAccount)},
                                                          {"password", ServerProcess::kDemoPassword}});
        if (!result || result->status != 200) return false;
        rapidjson::Document json;
        json.Parse(result->body.c_str());
        if (json.HasParseError() || !json.IsObject() || !json.HasMember("token")) return false;
        fs::create_directories(data());
        std::ofstream out(data() / "session.token");
        out << json["token"].GetString() << "\n"
            << kStarterAccount << "\n"
            << (json.HasMember("name") ? json["name"].GetString() : "") << "\n"
            << json["expires"].GetInt64() << "\n";
        out.close();
        fs::permissions(data() / "session.token", fs::perms::owner_read | fs::perms::owner_write);
        return bool(out);
    }

    // The game's settings file with every first-use guide marked played.
    void markGuidesPlayed()
    {
        std::ofstream out(data() / "UserDefault.json");
        out << "{\"IndexZhuangbaiLayerIsPlayed\": true, \"IndexZhuangbaiDecoLayerIsPlayed\": true, "
               "\"IndexZhuangbaiClosetLayerIsPlayed\": true, \"IndexRoomRandomLayerIsPlayed\": true, "
               "\"IndexRoomCheckInLayerIsPlayed\": true, \"IndexDecoAddLayerIsPlayed\": true}\n";
    }

    // Runs the built game headless on `script`, its shots in `shots`, until it ends or `limit`
    // passes; each cue acts once its shot or log line has appeared.
    GameRun play(const fs::path& shots, const std::string& script, std::vector<Cue> cues = {},
             const std::vector<std::string>& environment = {}, std::chrono::seconds limit = std::chrono::seconds(180))
    {
        fs::remove_all(shots);
        fs::create_directories(shots);
        for (const Cue& cue : cues) fs::remove(work() / cue.marker);
        std::ofstream(work() / "script.txt") << script;
        const fs::path logFile = work() / "game.log";
        std::vector<std::string> arguments = {std::string(LUMICOT_BINARY_DIR) + "/bin/lumicot-game", "--headless",
                                              "--script", (work() / "script.txt").string(),
                                              "--shots", shots.string(), "--data-dir", data().string()};
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"LUMICOT_SERVER=" + server->httpBase(), "SDL_VIDEODRIVER=offscreen",
                                        "SDL_AUDIODRIVER=dummy"};
        env.insert(env.end(), environment.begin(), environment.end());
        for (char** entry = environ; *entry; ++entry) {
            const std::string name(*entry);
            if (name.rfind("LUMICOT_SERVER=", 0) != 0 && name.rfind("LUMICOT_RENDERER=", 0) != 0) env.push_back(name);
        }
        std::vector<char*> envp;
        for (auto& entry : env) envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // The script names its await files relative to the run's folder.
        posix_spawn_file_actions_addchdir_np(&actions, work().c_str());
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        GameRun run;
        if (spawned != 0) return run;

        std::vector<bool> done(cues.size(), false);
        const auto deadline = std::chrono::steady_clock::now() + limit;
        int status = 0;
        for (;;) {
            if (::waitpid(pid, &status, WNOHANG) == pid) break;
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                status = -1;
                break;
            }
            for (size_t i = 0; i < cues.size(); ++i) {
                if (done[i]) continue;
                const Cue& cue = cues[i];
                const bool due = !cue.shot.empty()
                                     ? fs::exists(shots / (cue.shot + ".png"))
                                     : occurrences(readAll(cue.log.empty() ? logFile : cue.log), cue.logLine) >= cue.count;
                if (!due) continue;
                if (cue.act) cue.act();
                std::ofstream(work() / cue.marker) << "\n";
                done[i] = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        run.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.log = readAll(logFile);
        return run;
    }

    // The room the server keeps for the demo player.
    std::vector<Placed> serverRoom(int64_t account = kStarterAccount) const
    {
        std::vector<Placed> placed;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            sqlite3_stmt* statement = nullptr;
            const char* sql = "SELECT item_id, rotation, x, y, z100 FROM room_items WHERE uid = "
                              "(SELECT uid FROM accounts WHERE number = ?) ORDER BY position";
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
                sqlite3_bind_int64(statement, 1, account);
                while (sqlite3_step(statement) == SQLITE_ROW)
                    placed.emplace_back(sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1),
                                        sqlite3_column_int(statement, 2), sqlite3_column_int(statement, 3),
                                        sqlite3_column_int(statement, 4));
            }
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return placed;
    }

    static engine::RefPtr<engine::Image> shot(const fs::path& shots, const std::string& name)
    {
        engine::RefPtr<engine::Image> image = engine::Image::create();
        if (!image->initWithImageFile((shots / (name + ".png")).string())) return nullptr;
        return image;
    }

    static fs::path output(const std::string& run) { return fs::path(LUMICOT_BINARY_DIR) / "test-output/editor" / run; }

    testing_support::TempDirectory temp;
    std::unique_ptr<ServerProcess> server;
};

// Reaching the home room through the play button (the saved session), then the editor
// through the menu's button 44.
const char* const kToHome = "wait 1\ntap 568 177\nawait home 90\nwait 1\n";
const char* const kToEditor = "tap @widget:15\nwait 1\ntap @widget:44\nwait 2\n";

Cue homeCue(const std::string& marker = "home")
{
    return Cue{"", marker, {}, "MyRoomScene: enter"};
}

// Measured once on the shots of the starter room (pixels, top row 0): where tile (0, 0)'s centre
// would be in the editor at its opening zoom and pan, and in the home room.
const engine::Vec2 kTileOrigin{578, -75};
// The sofa's move handle after three tiles down the left wall (design points).
const std::string kSofaHandleTo = "216 123";
// The square table's rotation after one turn on the ring.
constexpr int kTurnedTable = 4;
// The toast's dark box in the middle of the screen.
const Region kToastBox{430, 280, 700, 360};
const engine::Color4B kToastDark{66, 46, 28, 255};

// The middle of the box around the pixels of `colour` (within 8 on every channel) inside
// `region`, counting only rows and columns with at least 4 of them, so that stray pixels of
// that colour elsewhere do not widen it; false when fewer than `least` pixels match.
bool centreOf(const engine::Image& image, const Region& region, engine::Color4B colour, engine::Vec2& centre,
              int least = 300)
{
    std::vector<int> rows(size_t(region.bottom - region.top)), columns(size_t(region.right - region.left));
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            const uint8_t* p = image.getData() + (size_t(y) * image.getWidth() + x) * 4;
            if (std::abs(p[0] - colour.r) <= 8 && std::abs(p[1] - colour.g) <= 8 && std::abs(p[2] - colour.b) <= 8) {
                ++rows[size_t(y - region.top)];
                ++columns[size_t(x - region.left)];
                ++count;
            }
        }
    if (count < least) return false;
    const auto span = [](const std::vector<int>& counts, int offset) {
        int first = -1, last = -1;
        for (size_t i = 0; i < counts.size(); ++i)
            if (counts[i] >= 4) {
                if (first < 0) first = int(i);
                last = int(i);
            }
        return (first + last) / 2.0f + offset;
    };
    centre = {span(columns, region.left), span(rows, region.top)};
    return true;
}

// The shift (dx, dy) that best lays `region` of `a` over `b`, searched within `range` pixels.
engine::Vec2 bestShift(const engine::Image& a, const engine::Image& b, const Region& region, int range)
{
    long best = -1;
    engine::Vec2 shift;
    for (int dy = -range; dy <= range; dy += 2)
        for (int dx = -range; dx <= range; dx += 2) {
            if (region.left + dx < 0 || region.right + dx > b.getWidth() || region.top + dy < 0 ||
                region.bottom + dy > b.getHeight())
                continue;
            long sum = 0;
            for (int y = region.top; y < region.bottom; y += 2)
                for (int x = region.left; x < region.right; x += 2) {
                    const uint8_t* p = a.getData() + (size_t(y) * a.getWidth() + x) * 4;
                    const uint8_t* q = b.getData() + (size_t(y + dy) * b.getWidth() + x + dx) * 4;
                    sum += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
                }
            if (best < 0 || sum < best) {
                best = sum;
                shift = {float(dx), float(dy)};
            }
        }
    return shift;
}

// Pixels of `region` in `a` that differ from the same region moved by `shift` in `b`.
int differingShifted(const engine::Image& a, const engine::Image& b, const Region& region, engine::Vec2 shift,
                     int tolerance = 24)
{
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            const uint8_t* p = a.getData() + (size_t(y) * a.getWidth() + x) * 4;
            const uint8_t* q = b.getData() + (size_t(y + int(shift.y)) * b.getWidth() + x + int(shift.x)) * 4;
            if (std::abs(p[0] - q[0]) > tolerance || std::abs(p[1] - q[1]) > tolerance ||
                std::abs(p[2] - q[2]) > tolerance)
                ++count;
        }
    return count;
}

// Pixels of `region` that differ between two shots by more than `tolerance` on some channel.
int differing(const engine::Image& a, const engine::Image& b, const Region& region, int tolerance = 12)
{
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            const uint8_t* p = a.getData() + (size_t(y) * a.getWidth() + x) * 4;
            const uint8_t* q = b.getData() + (size_t(y) * b.getWidth() + x) * 4;
            if (std::abs(p[0] - q[0]) > tolerance || std::abs(p[1] - q[1]) > tolerance ||
                std::abs(p[2] - q[2]) > tolerance)
                ++count;
        }
    return count;
}

// Mean of one channel (0 red, 1 green, 2 blue) over a region.
double meanChannel(const engine::Image& image, const Region& region, int channel)
{
    double sum = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            sum += image.getData()[(size_t(y) * image.getWidth() + x) * 4 + channel];
    return sum / double((region.right - region.left) * (region.bottom - region.top));
}

// The editor's zoom once its opening animation is over: halfway from the map scene's start
// (1.25 × the fit of the room's content to the screen) to its largest zoom (2 × that fit).
float editorZoom()
{
    const float fit = std::max(1136 / DecoScene::kContentWidth, 640 / DecoScene::kContentHeight);
    return (1.25f * fit + 2.0f * fit) / 2;
}

// Where tile (x, y)'s centre lands on a shot of the editor (pixels, top row 0), measured once
// from the shots of this room at the editor's opening zoom and pan.
engine::Vec2 tileOnShot(float x, float y)
{
    const float zoom = editorZoom();
    return {kTileOrigin.x + (x - y) * 40 * zoom, kTileOrigin.y + (x + y) * 20 * zoom};
}

Region around(engine::Vec2 centre, int halfWidth, int halfHeight)
{
    return {int(centre.x) - halfWidth, int(centre.y) - halfHeight, int(centre.x) + halfWidth, int(centre.y) + halfHeight};
}

std::vector<Placed> sorted(std::vector<Placed> room)
{
    std::sort(room.begin(), room.end());
    return room;
}

const engine::Color4B kRotateBlue{104, 178, 226, 255}, kDeleteRed{240, 110, 90, 255}, kConfirmGreen{163, 195, 49, 255},
    kMoveOrange{246, 156, 60, 255};

constexpr int kSquareTable = 100230010, kLowTable = 100230006, kVase = 100500001, kSofa = 100220002,
              kFloorLamp = 100300001;

// Furnish and save: the served low table, the packaged square table turned, a vase on it, the
// sofa moved with the ring's handle, the floor lamp deleted; saved, shared, found again.
void furnishAndSave(EditorPlayTest& test, const std::string& runName, const std::vector<std::string>& environment)
{
    test.startServer();
    if (::testing::Test::HasFatalFailure()) return;
    test.markGuidesPlayed();
    const fs::path shots = EditorPlayTest::output(runName);
    const std::vector<Placed> before = test.serverRoom();
    ASSERT_FALSE(before.empty());

    const std::string script = std::string(kToHome) + kToEditor + "shot open\n"
        // The inventory: its first pages, a tab with a sub-row and back.
        "tap @widget:93\nwait 0.5\nshot page-1\n"
        "drag 900 330 500 330 0.4\nwait 1\nshot page-2\n"
        "drag 500 330 900 330 0.4\nwait 1\nshot page-1b\n"
        "tap @tab:20\nwait 0.5\nshot furniture\ntap @tab:-1\nwait 0.5\n"
        // The served low table: thumbnail and package from the server, dragged to a free place.
        "tap @tab:20\nwait 0.3\ntap @tab:23\nawait data/Download/100230006.png 30\nwait 0.2\nshot tables\n"
        "tap @card:6\nawait data/Download/100230006/100230006.json 30\nwait 0.5\nshot served\n"
        "down @tile:11,11\nmove @tile:18,16 0.3\nup @tile:18,16\nwait 0.2\ntap @ring:confirm\nwait 0.2\n"
        // The square table: half over the sofa, then a free place, turned.
        "tap @widget:93\nwait 0.5\ntap @card:0\nwait 0.5\n"
        "down @tile:11,11\nmove @tile:9,14 0.3\nwait 0.1\nshot blocked\nmove @tile:15,14 0.3\nwait 0.1\nshot free\n"
        "up @tile:15,14\nwait 0.2\nshot placed\ntap @ring:rotate\nwait 0.2\nshot rotated\ntap @ring:confirm\nwait 0.2\n"
        // A vase onto the table.
        "tap @widget:93\nwait 0.5\ntap @tab:-1\nwait 0.3\ntap @tab:50\nwait 0.3\ntap @card:0\nwait 0.5\n"
        "down @tile:11,11\nmove @tile:15,14 0.3\nup @tile:15,14\nwait 0.2\nshot vase\ntap @ring:confirm\nwait 0.2\n"
        // The sofa three tiles down the left wall with the move handle; the floor lamp deleted.
        "tap @item:100220002,0\nwait 0.2\nshot sofa\n"
        "down @ring:move\nmove " + kSofaHandleTo + " 0.3\nup " + kSofaHandleTo + "\nwait 0.2\nshot sofa-moved\n"
        "tap @ring:confirm\nwait 0.2\n"
        "tap @item:100300001,0\nwait 0.2\ntap @ring:delete\nwait 0.3\nshot edited\n"
        // Saved: the share panel over the editor's room, its back to the home room.
        "tap @widget:94\nawait saved 30\nwait 1.5\nshot share\ntap @widget:5\nawait home-again 30\nwait 1\nshot home\n";
    const GameRun run = test.play(shots, script,
                                  {homeCue(), Cue{"", "saved", {}, "command=203 result=0", test.serverLog()},
                                   Cue{"", "home-again", {}, "MyRoomScene: enter", {}, 2}},
                                  environment);
    ASSERT_EQ(run.status, 0) << run.log << "\nserver:\n" << tail(readAll(test.serverLog()));

    // The server's room: the starter room without the lamp, the sofa three tiles on, plus the
    // two tables and the vase on the square one at its height.
    std::vector<Placed> expected;
    for (const Placed& item : before) {
        if (std::get<0>(item) == kFloorLamp) continue;
        if (std::get<0>(item) == kSofa) {
            expected.emplace_back(kSofa, std::get<1>(item), std::get<2>(item), std::get<3>(item) + 3, 0);
            continue;
        }
        expected.push_back(item);
    }
    expected.emplace_back(kLowTable, 2, 18, 16, 0);
    expected.emplace_back(kSquareTable, kTurnedTable, 15, 14, 0);
    // Dropped where the finger put its foot, the vase stands on the table's other half, raised.
    expected.emplace_back(kVase, 2, 16, 15, 75);
    const std::vector<Placed> saved = test.serverRoom();
    EXPECT_EQ(sorted(saved), sorted(expected)) << "the server holds\n" << describe(saved);

    // The opening shot: the ring's four buttons at the ends of a cross around the bed, the
    // item nearest the middle of the map, with the arms of a ring the bed's size gives.
    auto open = EditorPlayTest::shot(shots, "open");
    ASSERT_TRUE(open);
    const Region room{150, 90, 1000, 520};
    engine::Vec2 rotate, remove, confirm, move;
    ASSERT_TRUE(centreOf(*open, room, kDeleteRed, remove));
    ASSERT_TRUE(centreOf(*open, room, kConfirmGreen, confirm));
    // Blue and orange show elsewhere in the room too: looked for above and below the middle
    // between the other two.
    const int middle = int((remove.x + confirm.x) / 2), level = int((remove.y + confirm.y) / 2);
    ASSERT_TRUE(centreOf(*open, {middle - 60, room.top, middle + 60, level - 20}, kRotateBlue, rotate));
    ASSERT_TRUE(centreOf(*open, {middle - 60, level + 20, middle + 60, room.bottom}, kMoveOrange, move));
    const float arm = CircleMenu::ringSize(CircleMenu::decideCircleMenuSize({(3 + 2) * 40.0f, (3 + 2) * 20.0f + 1.3f * 40}))
                          .width / 2 * editorZoom();
    EXPECT_NEAR(remove.y, confirm.y, 3);
    EXPECT_NEAR(rotate.x, move.x, 3);
    EXPECT_NEAR((remove.x + confirm.x) / 2, rotate.x, 3);
    EXPECT_NEAR((rotate.y + move.y) / 2, remove.y, 3);
    EXPECT_NEAR((confirm.x - remove.x) / 2, arm, 4);
    EXPECT_NEAR((move.y - rotate.y) / 2, arm, 4);
    const engine::Vec2 bed = tileOnShot(10.5f, 10);
    EXPECT_NEAR(rotate.x, bed.x, 60) << "the ring sits on the bed";
    EXPECT_NEAR(remove.y, bed.y, 60) << "the ring sits on the bed";
    // The floor grid shows while a decoration is selected and goes with the selection (here a
    // deletion): free floor with and without it.
    auto edited = EditorPlayTest::shot(shots, "edited");
    ASSERT_TRUE(edited);
    EXPECT_GT(differing(*open, *edited, {780, 480, 950, 560}, 6), 500) << "the floor grid";

    // The inventory's pages: page 2 differs from page 1 in its label and cards; back on page 1
    // it is page 1 again.
    auto page1 = EditorPlayTest::shot(shots, "page-1"), page2 = EditorPlayTest::shot(shots, "page-2"),
         page1b = EditorPlayTest::shot(shots, "page-1b"), furniture = EditorPlayTest::shot(shots, "furniture");
    ASSERT_TRUE(page1 && page2 && page1b && furniture);
    const Region label{700, 560, 800, 600}, cards{420, 130, 1100, 500}, tabs{400, 40, 1110, 105};
    EXPECT_GT(differing(*page1, *page2, label), 20);
    EXPECT_GT(differing(*page1, *page2, cards), 20000);
    EXPECT_EQ(differing(*page1, *page1b, {0, 0, 1136, 640}, 0), 0);
    EXPECT_GT(differing(*page1, *furniture, tabs), 2000) << "the sub-row replaces the top row";

    // Half over the sofa: the start cells blue, the cells over the sofa redder than the free ones.
    auto blocked = EditorPlayTest::shot(shots, "blocked"), placed = EditorPlayTest::shot(shots, "placed"),
         rotated = EditorPlayTest::shot(shots, "rotated");
    ASSERT_TRUE(blocked && placed && rotated);
    // Blue minus red: the origin cells against the same floor with no overlay.
    const Region origin = around(tileOnShot(11.5f, 11.5f), 24, 8);
    EXPECT_GT(meanChannel(*blocked, origin, 2) - meanChannel(*blocked, origin, 0),
              meanChannel(*edited, origin, 2) - meanChannel(*edited, origin, 0) + 15)
        << "origin cells blue";
    // Red minus green: the table's cells over the sofa against its free cells beside them, and
    // the free cells greener than the bare floor.
    const Region overSofa = around({327, 357}, 8, 5), freeCells = around({400, 347}, 8, 5);
    EXPECT_GT(meanChannel(*blocked, overSofa, 0) - meanChannel(*blocked, overSofa, 1),
              meanChannel(*blocked, freeCells, 0) - meanChannel(*blocked, freeCells, 1) + 20)
        << "the cells over the sofa are redder";
    EXPECT_GT(meanChannel(*blocked, freeCells, 1) - meanChannel(*blocked, freeCells, 0),
              meanChannel(*edited, freeCells, 1) - meanChannel(*edited, freeCells, 0) + 10)
        << "the free cells are green";
    // Turned, the table shows another side.
    EXPECT_GT(differing(*placed, *rotated, around(tileOnShot(16, 15), 90, 60)), 300);

    // The share panel over the editor's room, then the home room.
    auto share = EditorPlayTest::shot(shots, "share"), home = EditorPlayTest::shot(shots, "home");
    ASSERT_TRUE(share && home);
    EXPECT_GT(differing(*edited, *share, {0, 0, 1136, 640}), 100000) << "the share panel shows";

    // Started again with the saved session, the room comes from the server as home showed it;
    // the editor saved without changes says so and sends nothing.
    const size_t updates = occurrences(readAll(test.serverLog()), "command=203 ");
    const fs::path again = EditorPlayTest::output(runName + "/again");
    const GameRun second = test.play(
        again, std::string(kToHome) + "shot home\n" + kToEditor + "tap @tile:4,20\nwait 0.2\ntap @widget:94\nwait 0.3\nshot unchanged\n",
        {homeCue()}, environment);
    ASSERT_EQ(second.status, 0) << second.log;
    EXPECT_EQ(occurrences(readAll(test.serverLog()), "command=203 "), updates) << "no room update from the second start";
    auto reloaded = EditorPlayTest::shot(again, "home"), unchanged = EditorPlayTest::shot(again, "unchanged");
    ASSERT_TRUE(reloaded && unchanged);
    // The home room may open at another pan: laid over each other by the wardrobe, the edited
    // places look as `home` showed them (the square table with the vase, the low table, the
    // sofa, the lamp's empty place).
    const engine::Vec2 shift = bestShift(*home, *reloaded, around({774, 340}, 50, 60), 300);
    for (const engine::Vec2& place : {engine::Vec2{596, 456}, engine::Vec2{632, 540}, engine::Vec2{264, 410},
                                      engine::Vec2{714, 320}}) {
        const Region region = around(place, 50, 35);
        EXPECT_LT(differingShifted(*home, *reloaded, region, shift), 700) << place.x << "," << place.y;
    }
    EXPECT_GT(countPixels(*unchanged, kToastBox, kToastDark, 10), 10000) << "the toast box";
}

TEST_F(EditorPlayTest, FurnishAndSave)
{
    furnishAndSave(*this, "furnish", {});
}

TEST_F(EditorPlayTest, FurnishAndSaveWithTheSoftwareRenderer)
{
    furnishAndSave(*this, "furnish-software", {"LUMICOT_RENDERER=software"});
}


// The box outside which two shots are equal (empty when they are equal everywhere).
Region changedBox(const engine::Image& a, const engine::Image& b, int tolerance = 12)
{
    Region box{a.getWidth(), a.getHeight(), 0, 0};
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x) {
            const uint8_t* p = a.getData() + (size_t(y) * a.getWidth() + x) * 4;
            const uint8_t* q = b.getData() + (size_t(y) * b.getWidth() + x) * 4;
            if (std::abs(p[0] - q[0]) > tolerance || std::abs(p[1] - q[1]) > tolerance ||
                std::abs(p[2] - q[2]) > tolerance) {
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
            }
        }
    return box;
}

constexpr int kFern = 100400001, kWallClock = 100720001;

// Failure and leaving: the editor's guide once; a save while the server is down fails and keeps
// every edit; with the server back the same edits are saved; later edits are kept on screen by
// "取消" and thrown away by "确定".
// A tap on the middle of the widget of `tag` in the layout `file`, laid out at the headless
// screen's size.
std::string tapOn(const char* file, int tag)
{
    lumicot::test::resetDirector();
    auto* files = engine::FileUtils::getInstance();
    const std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
    engine::RefPtr<engine::ui::Widget> layout = engine::ui::LayoutReader::widgetFromFile(file, {1136, 640});
    engine::ui::Widget* widget = layout ? layout->seekWidgetByTag(tag) : nullptr;
    std::string line;
    if (widget) {
        const engine::Size size = widget->getContentSize();
        const engine::Vec2 at = widget->convertToWorldSpace({size.width / 2, size.height / 2});
        char text[64];
        std::snprintf(text, sizeof text, "tap %.0f %.0f\n", at.x, at.y);
        line = text;
    }
    files->setSearchPaths(saved);
    return line;
}

TEST_F(EditorPlayTest, FailedSaveKeepsTheEditsAndLeavingThrowsAwayOnlyUnsavedOnes)
{
    // A new player: every first-use guide shows once, the editor's among them.
    const std::string playTap = tapOn("LoginUI_1.json", LoginScene::kPlayButton),
                      account = tapOn("LoginUI_1.json", LoginScene::kAccountField),
                      password = tapOn("LoginUI_1.json", LoginScene::kPasswordField),
                      login = tapOn("LoginUI_1.json", LoginScene::kLoginButton),
                      female = tapOn(CreateRoleScene::kLayoutFile, CreateRoleScene::kFemaleTags[1]),
                      done = tapOn(CreateStyleScene::kLayoutFile, CreateStyleScene::kDoneTag),
                      finish = tapOn(CreateFinishScene::kLayoutFile, CreateFinishScene::kFinishTag),
                      homeGuide = tapOn("IndexZhuangbaiUI_1.json", 6), decoGuide = tapOn("IndexZhuangbaiDecoUI_1.json", 6),
                      editorGuide = tapOn("IndexDecoAddUI_1.json", 111);
    for (const std::string* tap : {&playTap, &account, &password, &login, &female, &done, &finish, &homeGuide, &decoGuide,
                                   &editorGuide})
        ASSERT_FALSE(tap->empty());
    startServer();
    if (HasFatalFailure()) return;
    fs::remove(data() / "session.token");
    const fs::path shots = output("failure");
    const std::vector<Placed> before = serverRoom(); // the starter room
    const std::string script = "wait 1\n" + playTap + "wait 1\n" + account + "type 10006\n" + password + "type " +
        ServerProcess::kDemoPassword + "\nkey return\n" + login + "await gender 60\nwait 1\n" + female +
        "wait 1.5\n" + done + "wait 2\n" + finish + "await home 60\nwait 2\n" +
        // The home room's guides: the first, then the decoration guide, whose tap opens the
        // editor with its own guide; that one's tap opens the inventory.
        homeGuide + "wait 1\n" + decoGuide + "wait 2\nshot guide\n" + editorGuide + "wait 0.5\nshot guide-inventory\n"
        // A fern from the recommended cards, put aside; the wall clock deleted.
        "tap @card:1\nwait 0.5\ndown @tile:11,11\nmove @tile:17,12 0.3\nup @tile:17,12\nwait 0.2\n"
        "tap @item:100720001,0\nwait 0.2\ntap @ring:delete\nwait 0.2\n"
        // The empty room tapped: the selection ends, the ring and the markers go.
        "tap @tile:4,20\nwait 0.3\nshot before-save\nawait server-down 30\nawait connection-closed 30\n"
        "tap @widget:94\nwait 0.5\nshot failed\nawait server-up 30\n"
        "tap @widget:94\nawait saved 30\nwait 1.5\nshot saved\n";
    const GameRun run = play(shots, script,
                             {homeCue(), Cue{"", "gender", {}, "no role yet, off to role creation"},
                              Cue{"before-save", "server-down", [this] { server->stop(); }},
                              Cue{"", "connection-closed", {}, "desktop host: the game connection closed"},
                              Cue{"failed", "server-up", [this] { EXPECT_TRUE(server->start()); }},
                              Cue{"", "saved", {}, "command=203 result=0", serverLog()}});
    ASSERT_EQ(run.status, 0) << run.log << "\nserver:\n" << tail(readAll(serverLog()));

    // Started again, the player has a role and no guide shows. Edited again, then back: the
    // question; "取消" stays with the edit, "确定" leaves without it.
    const GameRun again = play(
        shots / "again",
        std::string(kToHome) + kToEditor + "tap @item:100400001,0\nwait 0.2\ntap @ring:delete\nwait 0.2\n"
        "tap @tile:4,20\nwait 0.2\nshot edited\n"
        "tap @widget:92\nwait 0.5\nshot leave-question\ntap @dialog:done\nwait 0.5\nshot stayed\n"
        "tap @widget:92\nwait 0.5\ntap @dialog:cancel\nawait home-last 30\nwait 1\nshot home-last\n",
        {homeCue(), Cue{"", "home-last", {}, "MyRoomScene: enter", {}, 2}});
    ASSERT_EQ(again.status, 0) << again.log;

    // Saved once, with the fern put aside and the wall clock gone; the later deletion of the
    // starter room's own fern was left behind.
    std::vector<Placed> expected;
    for (const Placed& item : before)
        if (std::get<0>(item) != kWallClock) expected.push_back(item);
    expected.emplace_back(kFern, 2, 17, 12, 0);
    const std::vector<Placed> saved = serverRoom(kNewAccount);
    EXPECT_EQ(sorted(saved), sorted(expected)) << "the server holds\n" << describe(saved);
    EXPECT_EQ(occurrences(readAll(serverLog()), "command=203 "), 1u) << "one room update reached the server";

    auto guide = shot(shots, "guide"), guideInventory = shot(shots, "guide-inventory"),
         beforeSave = shot(shots, "before-save"), failed = shot(shots, "failed"), savedShot = shot(shots, "saved"),
         edited = shot(shots / "again", "edited"), question = shot(shots / "again", "leave-question"),
         stayed = shot(shots / "again", "stayed");
    ASSERT_TRUE(guide && guideInventory && beforeSave && failed && savedShot && edited && question && stayed);
    EXPECT_GT(differing(*guide, *beforeSave, {0, 0, 1136, 640}), 50000) << "the guide covers the editor";
    EXPECT_GT(countPixels(*guideInventory, {420, 130, 1100, 500}, {255, 255, 255, 255}, 2), 20000)
        << "the guide's tap opened the inventory";
    // The failed save: only the toast differs from the edited room.
    const Region changed = changedBox(*beforeSave, *failed);
    EXPECT_GT(countPixels(*failed, changed, kToastDark, 10), 5000) << "the toast box";
    EXPECT_GE(changed.left, 250);
    EXPECT_LE(changed.right, 886);
    EXPECT_GE(changed.top, 240);
    EXPECT_LE(changed.bottom, 400);
    EXPECT_GT(differing(*beforeSave, *savedShot, {0, 0, 1136, 640}), 100000) << "the share panel after the save";
    // "取消" leaves the question with the room as it was edited.
    EXPECT_GT(differing(*stayed, *question, {300, 200, 836, 440}), 10000) << "the question goes";
    EXPECT_EQ(differing(*stayed, *edited, {0, 0, 1136, 640}), 0) << "the edit stays on screen";
}


// Suits: a packaged suit previewed and cancelled leaves the edited room as it was; the served
// suit's packages come from a server that lacks one of them until the test puts it back; the
// applied suit is what the server keeps after the save.
TEST_F(EditorPlayTest, SuitsPreviewCancelRetryAndApply)
{
    startServer(/*ownContent=*/true);
    if (HasFatalFailure()) return;
    markGuidesPlayed();
    const fs::path missing = content() / "served/packages/100900003.zip", aside = work() / "100900003.zip";
    fs::rename(missing, aside);
    const fs::path shots = output("suits");
    // The preview's buttons (design points): apply left of the middle, cancel right of it.
    const std::string apply = "468 74", cancel = "680 74";
    const std::string script = std::string(kToHome) + kToEditor + "tap @tile:4,20\nwait 0.2\n"
        // A fern added and put aside, the wall clock deleted.
        "tap @widget:93\nwait 0.5\ntap @card:1\nwait 0.5\ndown @tile:11,11\nmove @tile:17,12 0.3\nup @tile:17,12\n"
        "wait 0.2\ntap @tile:4,20\nwait 0.2\ntap @item:100720001,0\nwait 0.2\ntap @ring:delete\nwait 0.3\nshot edited\n"
        // A packaged suit: its room at once; cancelled, the edited room again.
        "tap @widget:93\nwait 0.5\ntap @tab:10\nwait 0.5\nshot suits\n"
        "tap @card:0\nwait 1\nshot packaged-preview\ntap " + cancel + "\nwait 1\nshot cancelled\n"
        "tap @widget:95\nwait 0.5\nshot cancelled-room\n"
        // The served suit, on the third page: its package, then its members; one is missing.
        "tap @widget:93\nwait 0.5\ndrag 900 330 500 330 0.4\nwait 1\ndrag 900 330 500 330 0.4\nwait 1\n"
        "tap @card:4\nawait missing-asked 60\nwait 1\nshot missing\nawait restored 30\n"
        "tap @dialog:done\nawait fetched 60\nwait 1.5\nshot suit-room\n"
        "tap " + apply + "\nwait 1\nshot applied\ntap @widget:94\nawait saved 30\nwait 1.5\nshot share\n";
    const GameRun run = play(
        shots, script,
        {homeCue(), Cue{"", "missing-asked", {}, "GET /content/packages/100900003.zip status=404", serverLog()},
         Cue{"missing", "restored", [&] { fs::rename(aside, missing); }},
         Cue{"", "fetched", {}, "GET /content/packages/100900003.zip status=200", serverLog()},
         Cue{"", "saved", {}, "command=203 result=0", serverLog()}});
    ASSERT_EQ(run.status, 0) << run.log << "\nserver:\n" << tail(readAll(serverLog()));

    // The served suit's room, coverings included.
    const std::vector<Placed> suit = {
        {100120002, 2, 0, 0, 0},   {100110001, 2, 0, 0, 0},   {100230006, 2, 13, 13, 0}, {100500001, 2, 14, 14, 50},
        {100900001, 2, 9, 9, 0},   {100900002, 2, 17, 9, 0},  {100900002, 4, 19, 9, 0},  {100900003, 2, 10, 9, 0},
        {100900003, 4, 9, 10, 0},  {100600001, 2, 11, 16, 0}, {100220003, 2, 11, 16, 0}, {100300001, 2, 15, 9, 0},
        {100730001, 2, 7, 12, 0},  {100720001, 4, 14, 6, 0},
    };
    const std::vector<Placed> saved = serverRoom();
    EXPECT_EQ(sorted(saved), sorted(suit)) << "the server holds\n" << describe(saved);

    auto edited = shot(shots, "edited"), suits = shot(shots, "suits"), preview = shot(shots, "packaged-preview"),
         cancelled = shot(shots, "cancelled"), cancelledRoom = shot(shots, "cancelled-room"),
         missingShot = shot(shots, "missing"), suitRoom = shot(shots, "suit-room"), applied = shot(shots, "applied");
    ASSERT_TRUE(edited && suits && preview && cancelled && cancelledRoom && missingShot && suitRoom && applied);
    // The packaged suit's preview replaces the editor at once (no loading bar left at the
    // bottom, where the preview's buttons are).
    EXPECT_GT(differing(*suits, *preview, {0, 0, 1136, 640}), 300000);
    // Cancelled: exactly the editor as it was, the fern there and the clock not.
    EXPECT_EQ(differing(*suits, *cancelled, {0, 0, 1136, 640}, 0), 0);
    EXPECT_EQ(differing(*edited, *cancelledRoom, {0, 0, 1136, 640}, 0), 0);
    // The missing package: the dialog over the preview; put back and retried, the suit's room.
    EXPECT_GT(differing(*missingShot, *suitRoom, {300, 200, 836, 440}), 20000);
    EXPECT_GT(differing(*applied, *edited, {0, 0, 1136, 640}), 50000) << "the editor shows the suit";
}

} // namespace
