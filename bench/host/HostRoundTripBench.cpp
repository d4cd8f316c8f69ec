// One room of 250 items asked for through the whole way a game request travels on a desktop:
// SocketProxy, the desktop host's session on its worker thread, the development server on
// loopback, and back through the main-thread queue into the host bridge and the dispatcher,
// which rebuilds the room's content state from the reply.
// Beside it, the server's own handling of the same frame in-process.
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/app/EventNames.h"
#include "game/avatar/CharacterManager.h"
#include "game/dispatch/HostBridge.h"
#include "game/protocol/ResponseInfo.h"
#include "game/room/DecorationManager.h"
#include "game/protocol/SocketProxy.h"
#include "host/desktop/DesktopHostServices.h"
#include "server/ServerApp.h"
#include "server/ServerLog.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 300;
constexpr int kRoomItems = 250;
constexpr const char* kPassword = "bench-password";

// Owns the server, its data folder and the client services for both benchmarks. The callbacks and
// the room listener capture this object, so it must keep its address while traffic can still
// arrive.
struct Setup {
    Setup()
    {
        server::setLogSink([](const std::string&) {});
        engine::setLogSink([](const std::string&) {});
        // The process id keeps parallel runs out of each other's folder; the removal clears what
        // an earlier process with the same id may have left.
        dir = std::filesystem::temp_directory_path() / ("lumicot-bench-host-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        server::ServerConfig config;
        config.dataDir = dir.string();
        config.gamePort = 0;
        config.httpPort = 0;
        config.demoPassword = kPassword;
        config.complete();
        server::ServerOptions options;
        options.cheapHashing = true;
        app = std::make_unique<server::ServerApp>(config, options);
        app->start();
        uid = app->storage().findAccount(10001)->uid;
        std::vector<KessaHouse::Protocol_FurnitureItem> items(kRoomItems);
        // Items fill a grid 16 wide, row by row, so no two share a cell: item 249 gets x 9, y 15
        // and itemId 200001 + 9 = 200010.
        for (int i = 0; i < kRoomItems; ++i) {
            items[size_t(i)].index = i;
            items[size_t(i)].itemId = 200001 + i % 40;
            items[size_t(i)].x = static_cast<int16_t>(i % 16);
            items[size_t(i)].y = static_cast<int16_t>(i / 16);
            items[size_t(i)].rotation = 2;
        }
        app->storage().putRoom(uid, items);

        host::DesktopNetwork::Settings settings;
        settings.address.httpPort = app->httpPort();
        settings.address.gamePort = app->gamePort();
        host::DesktopNetwork::Bridge bridge = host::DesktopNetwork::hostBridge();
        auto receive = bridge.receive;
        // The wrapped receive returns before the counter rises, so a round that sees replies grow
        // knows its frame has been through the bridge. Counting first could end a round too early.
        bridge.receive = [this, receive](std::vector<uint8_t> frame) {
            receive(frame);
            replies.fetch_add(1);
        };
        auto login = bridge.loginEvent;
        // loginCode is a plain int written before the atomic loggedIn, so a reader that has seen
        // loggedIn also sees the code.
        bridge.loginEvent = [this, login](int64_t account, std::string name, int code) {
            login(account, name, code);
            loginCode = code;
            loggedIn = true;
        };
        services.attachNetwork(std::make_unique<host::DesktopNetwork>(settings, bridge));
        host::setServices(&services);
        services.loginWithAccount("10001", kPassword);
        // If no login event comes, pump gives up and loginCode stays -1; the desktop host
        // benchmark then starts with an error and sends nothing.
        pump([&] { return loggedIn.load(); });
        CharacterManager::getInstance()->setOwnUserId(uid);
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            EVENT_ROOM_LOAD, [this](engine::EventCustom* event) {
                // Only result 0 with all 250 items in DecorationManager counts, so roomsLoaded
                // shows rebuilt content and not merely an arrived reply.
                const auto* info = static_cast<const ResponseInfo*>(event->getUserData());
                if (info->result == 0 && DecorationManager::getInstance()->getRoomItems().size() == size_t(kRoomItems))
                    ++roomsLoaded;
            });
    }
    ~Setup()
    {
        SocketProxy::getInstance()->registerCallback(nullptr);
        host::setServices(nullptr);
        app.reset();
        std::filesystem::remove_all(dir);
    }
    // Runs the main-thread queue on the calling thread until done() holds or 20 seconds pass. Both
    // cases return alike, so callers must test their condition again.
    template <typename Done>
    static void pump(Done done)
    {
        const auto limit = Clock::now() + std::chrono::seconds(20);
        while (!done() && Clock::now() < limit) {
            engine::drainMainThreadQueue();
            std::this_thread::yield();
        }
    }

    std::filesystem::path dir;
    std::unique_ptr<server::ServerApp> app;
    host::DesktopHostServices services;
    int64_t uid = 0;
    std::atomic<int> replies{0};
    std::atomic<bool> loggedIn{false};
    int roomsLoaded = 0;
    int loginCode = -1;
};

Setup& setup()
{
    static Setup s;
    return s;
}

void report(benchmark::State& state, std::vector<double>& micros, int errors)
{
    // Percentiles are picked by index from the sorted samples: 300 of them give p50 at index 150
    // and p99 at index 297. The index is capped at the last element, and an empty list yields 0.
    std::sort(micros.begin(), micros.end());
    const auto at = [&](double q) {
        return micros.empty() ? 0.0 : micros[std::min(micros.size() - 1, size_t(q * micros.size()))];
    };
    state.counters["rounds"] = static_cast<double>(micros.size());
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["errors"] = errors;
    if (errors) state.SkipWithError("round trips failed");
}

void BM_LoadRoomThroughDesktopHost(benchmark::State& state)
{
    Setup& s = setup();
    std::vector<double> micros;
    int errors = s.loginCode == 0 ? 0 : 1;
    for (auto _ : state) {
        for (int i = 0; i < kRounds && errors == 0; ++i) {
            const int before = s.replies.load();
            const auto start = Clock::now();
            if (!SocketProxy::getInstance()->loadRoom(s.uid)) {
                ++errors;
                break;
            }
            Setup::pump([&] { return s.replies.load() > before; });
            // roomsLoaded is never reset, so i + 1 matches only for the first room loads of the
            // process. This relies on Iterations(1) and on running before the in-process
            // benchmark, which calls loadRoom too.
            if (s.replies.load() == before || s.roomsLoaded != i + 1) ++errors;
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }
    report(state, micros, errors);
}
BENCHMARK(BM_LoadRoomThroughDesktopHost)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadRoomServerInProcess(benchmark::State& state)
{
    Setup& s = setup();
    server::GameSession session{10001, s.uid};
    SocketProxy::getInstance()->loadRoom(s.uid); // builds the same frame the host carries
    const char* built = SocketProxy::getInstance()->getFrame();
    // The first four bytes hold the length of the whole frame, high byte first: 00 00 00 20 means
    // 32 bytes.
    const uint32_t length = (uint32_t(uint8_t(built[0])) << 24) | (uint32_t(uint8_t(built[1])) << 16) |
                            (uint32_t(uint8_t(built[2])) << 8) | uint32_t(uint8_t(built[3]));
    const std::string frame(built, length);
    // loadRoom has also sent the request, so wait until nothing is pending; its handling could
    // otherwise overlap the timed rounds.
    Setup::pump([&] { return s.services.network()->pendingCount() == 0; });
    std::vector<double> micros;
    int errors = 0;
    for (auto _ : state) {
        for (int i = 0; i < kRounds; ++i) {
            const auto start = Clock::now();
            auto reply = s.app->game().handleFrame(session, frame.data(), static_cast<uint32_t>(frame.size()));
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            // A reply under 12 + 250 * 8 = 2012 bytes cannot hold the whole room, so a short error
            // reply counts as a failure.
            if (!reply || reply->size() < 12 + kRoomItems * 8) ++errors;
        }
    }
    report(state, micros, errors);
}
BENCHMARK(BM_LoadRoomServerInProcess)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
