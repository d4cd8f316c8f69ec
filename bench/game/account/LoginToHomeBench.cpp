// From pressing login to the first frame of the home room, through the desktop host and the
// development server on loopback; beside it, the round trips of the same requests alone.
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/ui/TextField.h"
#include "game/account/LoginScene.h"
#include "game/account/SystemInfo.h"
#include "game/app/EventNames.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/protocol/SocketProxy.h"
#include "host/desktop/DesktopHostServices.h"
#include "server/ServerApp.h"
#include "server/ServerLog.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

namespace {

// Given to the server as its demo password and typed into the login panel, so both sides have to
// use this one constant.
constexpr const char* kPassword = "bench-password";
// Repetitions of each benchmark, every one a single iteration.
constexpr int kRuns = 7;

// Runs the server and the game in one process, joined over loopback. The server has to be started
// first, because its ports are known only then; the network, the host services and the catalogue
// follow. The log sink set at the end is how the benchmark learns that the home room has been
// entered.
struct Stage {
    Stage()
    {
        server::setLogSink([](const std::string&) {});
        // A video driver chosen in the environment is left alone; otherwise SDL draws offscreen
        // and no display is needed.
        if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("bench", 0, 0, 1136, 640, SDL_WINDOW_HIDDEN | engine::SdlRenderer::windowFlags());
        renderer = engine::SdlRenderer::create(window);
        // The process ID keeps runs at the same time apart. Anything an earlier process with the
        // same ID left behind is removed next, so the server starts on an empty directory.
        dir = std::filesystem::temp_directory_path() / ("lumicot-bench-login-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "game");
        server::ServerConfig config;
        config.dataDir = (dir / "server").string();
        // Port 0 lets the system pick a free one. The real numbers are read back from the server
        // below, after start().
        config.gamePort = 0;
        config.httpPort = 0;
        config.demoPassword = kPassword;
        config.complete();
        server::ServerOptions options;
        options.cheapHashing = true;
        app = std::make_unique<server::ServerApp>(config, options);
        app->start();

        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        files->setWritablePath((dir / "game").string() + "/");
        host::DesktopNetwork::Settings settings;
        settings.address.host = "127.0.0.1";
        settings.address.httpPort = app->httpPort();
        settings.address.gamePort = app->gamePort();
        settings.tokenFile = dir / "session.token";
        services.attachNetwork(std::make_unique<host::DesktopNetwork>(settings, host::DesktopNetwork::hostBridge()));
        host::setServices(&services);
        engine::Director::getInstance()->setRenderer(renderer.get());
        ResTable::getInstance()->init();
        SystemInfo::getInstance()->updateAppVersionInfo();
        // Looks for a log line that begins with this text; rfind with position 0 tests only the
        // start of the line. If the room scene words its line differently, homeShown stays false
        // and the login run ends in its error.
        engine::setLogSink([this](const std::string& line) {
            if (line.rfind("MyRoomScene: enter", 0) == 0) homeShown = true;
        });
    }
    ~Stage()
    {
        // The services are unhooked first, and the server is stopped before the directory that
        // holds its data is deleted.
        host::setServices(nullptr);
        app.reset();
        std::filesystem::remove_all(dir);
    }
    SDL_Window* window = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer;
    std::filesystem::path dir;
    std::unique_ptr<server::ServerApp> app;
    host::DesktopHostServices services;
    bool homeShown = false;
};

Stage& stage()
{
    // The first caller starts the server and loads the content here, outside the times the
    // benchmarks report.
    static Stage s;
    return s;
}

// Frames until `done`, each one drawn; false after 20 s.
bool runFrames(const std::function<bool()>& done)
{
    // The condition is tested before the clock, so one that already holds runs no frame. The clock
    // is looked at only between frames, and a single slow frame can pass the limit.
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (Clock::now() > limit) return false;
        engine::Director::getInstance()->mainLoop(1.0f / 60);
    }
    return true;
}

void BM_LoginToHomeRoomFirstFrame(benchmark::State& state)
{
    Stage& s = stage();
    auto* director = engine::Director::getInstance();
    for (auto _ : state) {
        engine::Scene* scene = LoginScene::createScene();
        // Only the first run finds no running scene. Later repetitions replace the one the run
        // before ended in.
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
        LoginScene* login = nullptr;
        // Waits until the transition is over and the last child of the running scene is the login
        // layer. Until then the cast gives null, so a scene still on its way out is not mistaken
        // for it.
        runFrames([&] {
            engine::Scene* running = director->getRunningScene();
            login = running && !director->isInTransition() && !running->getChildren().empty()
                        ? dynamic_cast<LoginScene*>(running->getChildren().back())
                        : nullptr;
            return login != nullptr;
        });
        // Still true from the repetition before, so it is cleared once the login scene is up and
        // before onLogin, and only this login can set it again.
        s.homeShown = false;
        login->showPanel();
        login->getAccountField()->setString("10002");
        login->getPasswordField()->setString(kPassword);
        // The clock starts after the fields are filled, so building the scene and the panel is not
        // part of the figure.
        const auto start = Clock::now();
        login->onLogin();
        if (!runFrames([&] { return s.homeShown; })) {
            state.SkipWithError("the home room was not reached");
            return;
        }
        director->mainLoop(1.0f / 60); // the first frame with the home room in it
        // The library takes seconds here and does the conversion to milliseconds itself.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
// Manual time, because the way back to the login scene must not count. One login per repetition
// gives seven separate samples, of which only the aggregates are printed.
BENCHMARK(BM_LoginToHomeRoomFirstFrame)->UseManualTime()->Iterations(1)->Repetitions(kRuns)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The game requests the way in makes, each sent alone and waited for: their sum is what the
// network and the server cost; the difference to the figure above is what the screens cost.
void BM_SameRequestsRoundTripSum(benchmark::State& state)
{
    stage();
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    CharacterManager* characters = CharacterManager::getInstance();
    // This benchmark does not log in itself: the ID is the one CharacterManager holds when it
    // starts, which is why it is registered after the login benchmark.
    const int64_t own = characters->getOwnUserId();
    // Pairs each request with the event that announces its answer. The ID is captured by value,
    // and a sender that returns false has nothing to wait for.
    const std::vector<std::pair<const char*, std::function<bool()>>> requests = {
        {EVENT_GET_UID, [] { return SocketProxy::getInstance()->getUid("10002"); }},
        {EVENT_RES_TABLE_LOAD, [] { return SocketProxy::getInstance()->loadResTable(); }},
        {EVENT_ROLE_LOAD, [own] { return SocketProxy::getInstance()->loadRole(own); }},
        {EVENT_ROOM_LOAD, [own] { return SocketProxy::getInstance()->loadRoom(own); }},
        {EVENT_FRIEND_LOAD, [own] { return SocketProxy::getInstance()->loadFriendList(own); }},
        {EVENT_NEW_MSG_NUM, [own] { return SocketProxy::getInstance()->newMsgNum(own); }},
        {EVENT_NEW_BOARD_NUM, [own] { return SocketProxy::getInstance()->newBoardNum(own); }},
    };
    for (auto _ : state) {
        double sum = 0;
        for (const auto& [event, send] : requests) {
            // The listener writes to this local by reference, so it has to be removed before the
            // round of the loop ends.
            bool answered = false;
            auto* listener = engine::EventListenerCustom::create(event, [&answered](engine::EventCustom*) { answered = true; });
            // Added before the request goes out, so that no answer can come unheard.
            dispatcher->addEventListenerWithFixedPriority(listener, 1);
            const auto start = Clock::now();
            if (send()) {
                const auto limit = start + std::chrono::seconds(10);
                while (!answered && Clock::now() < limit) {
                    // Delivers the answers that wait for the main thread without running a frame,
                    // so the sum contains no time spent on drawing or on waiting for the next
                    // frame. The yield gives the other threads of the process, the server's among
                    // them, a chance to run.
                    engine::drainMainThreadQueue();
                    std::this_thread::yield();
                }
            }
            sum += std::chrono::duration<double>(Clock::now() - start).count();
            dispatcher->removeEventListener(listener);
            // Reached both when the request could not be sent and when ten seconds passed without
            // an answer. The error carries the event's name, and the remaining requests are still
            // sent.
            if (!answered) state.SkipWithError(event);
        }
        // The requests follow one another, so their times add up: seven answers of 2 ms each
        // report 14 ms.
        state.SetIterationTime(sum);
    }
}
// The same settings as the login benchmark, so that the two figures can be subtracted from each
// other.
BENCHMARK(BM_SameRequestsRoundTripSum)->UseManualTime()->Iterations(1)->Repetitions(kRuns)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

} // namespace
