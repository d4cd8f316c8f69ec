// The whole server wired together.
#include "server/ServerApp.h"

#include "server/Seed.h"
#include "server/ServerLog.h"

#include <chrono>
#include <filesystem>

namespace server {

ServerApp::ServerApp(ServerConfig config, ServerOptions options)
    : _config(std::move(config)), _clock(std::move(options.clock)), _random(std::move(options.random)),
      _generator(std::random_device{}())
{
    if (!_clock)
        _clock = [] {
            return static_cast<int64_t>(
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                    .count());
        };
    if (!_random)
        _random = [this](int n) {
            std::lock_guard lock(_randomMutex);
            return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(_generator);
        };
    // A directory made here is the owner's alone; an existing one keeps its permissions.
    if (std::filesystem::create_directories(_config.dataDir))
        std::filesystem::permissions(_config.dataDir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
    _storage = std::make_unique<SqliteStorage>(_config.dataDir + "/lumicot.sqlite");
    _accounts = std::make_unique<AccountService>(*_storage, _config.sessionHours, options.cheapHashing);
    // The HTTP port first: every address handed out (lists, pictures, avatars) names it.
    _http = std::make_unique<HttpService>(_config, *_storage, *_accounts, _clock);
    _httpPort = _http->bind(_config.bindAddress, _config.httpPort);
    if (_httpPort < 0)
        throw std::runtime_error("cannot bind the HTTP port " + std::to_string(_config.httpPort));
    _config.rebase(_httpPort);
    _content = std::make_unique<ContentLibrary>(_config);
    _http->setContent(*_content);
    _seeded = seedIfEmpty(*_storage, *_accounts, *_content, _config, _clock());
    if (!_seeded.empty() && _config.demoPassword.empty()) {
        const std::string path = _config.dataDir + "/demo-accounts.txt";
        writeDemoAccounts(path, _seeded);
        logLine("seed: demo account passwords written to " + path);
    }
    _game = std::make_unique<GameService>(GameEnvironment{*_storage, _config, *_content, _clock, _random});
    _tcp = std::make_unique<GameTcpServer>(_io, _config.bindAddress, static_cast<uint16_t>(_config.gamePort), *_game,
                                           *_accounts, _clock, _config.idleSeconds);
    _gamePort = _tcp->port();
}

ServerApp::~ServerApp() { stop(); }

void ServerApp::start()
{
    if (_running)
        return;
    _running = true;
    _gameThread = std::thread([this] {
        auto guard = asio::make_work_guard(_io);
        for (;;) {
            try {
                _io.run();
                return;
            } catch (const std::exception& e) {
                logLine(std::string("server: game port handler failed: ") + e.what());
            }
        }
    });
    _httpEnded = false;
    _httpThread = std::thread([this] {
        if (!_http->serve())
            logLine("server: the HTTP side stopped serving");
        _httpEnded = true;
    });
    // A stop that came before the listening loop had begun would not end it.
    while (!_http->running() && !_httpEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    logLine("server: game port " + _config.bindAddress + ":" + std::to_string(_gamePort) + ", http " +
            _config.baseUrl + " (port " + std::to_string(_httpPort) + "), data " + _config.dataDir);
}

void ServerApp::stop()
{
    if (!_running)
        return;
    _running = false;
    _tcp->stop();
    _io.stop();
    _http->stop();
    if (_gameThread.joinable())
        _gameThread.join();
    if (_httpThread.joinable())
        _httpThread.join();
}

void ServerApp::waitForSignal()
{
    asio::io_context signals;
    asio::signal_set set(signals, SIGINT, SIGTERM);
    set.async_wait([](const asio::error_code&, int) {});
    signals.run();
    logLine("server: stopping");
}

} // namespace server
