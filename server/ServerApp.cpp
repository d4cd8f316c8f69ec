// The whole server wired together.
#include "server/ServerApp.h"

#include "server/GameTcpServer.h"
#include "server/HttpService.h"
#include "server/Seed.h"
#include "server/ServerLog.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <chrono>
#include <filesystem>

namespace server {

// Builds the server's parts in dependency order, starts and stops both ports, and waits for a
// termination signal. The constructor opens storage, binds the HTTP port and derives addresses
// from the port it got; content, seed and game service follow because they are given the finished
// config. Both ports are held before start() is called, and a port that cannot be had ends
// construction with an exception. stop() undoes start(), does nothing when not running, and is
// also called by the destructor.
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
            // One generator serves every caller and each draw changes its state, so draws have to
            // take turns.
            std::lock_guard lock(_randomMutex);
            // An n of 1 or less gives 0 without a draw, since the distribution needs a range that
            // is not empty; n = 6 draws from 0 to 5.
            return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(_generator);
        };
    // The data directory and everything in it are the server's user's alone.
    namespace fs = std::filesystem;
    fs::create_directories(_config.dataDir);
    if ((fs::status(_config.dataDir).permissions() & fs::perms::all) != fs::perms::owner_all) {
        fs::permissions(_config.dataDir, fs::perms::owner_all, fs::perm_options::replace);
        logLine("server: data directory " + _config.dataDir + " made private (0700)");
    }
    const std::string database = _config.dataDir + "/lumicot.sqlite";
    _storage = std::make_unique<SqliteStorage>(database);
    // SQLite keeps recent writes in the -wal file, so it needs the same protection as the database
    // itself. Files that do not exist are passed over.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ec;
        if (fs::exists(database + suffix, ec))
            fs::permissions(database + suffix, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::replace, ec);
    }
    _accounts = std::make_unique<AccountService>(*_storage, _config.sessionHours,
                                                 options.cheapHashing || _config.cheapHashing != 0);
    // The HTTP port first: every address handed out (lists, pictures, avatars) names it.
    _http = std::make_unique<HttpService>(_config, *_storage, *_accounts, _clock);
    std::string why;
    _httpPort = _http->bind(_config.bindAddress, _config.httpPort, &why);
    if (_httpPort < 0)
        throw std::runtime_error("cannot listen on the HTTP port " + _config.bindAddress + ":" +
                                 std::to_string(_config.httpPort) + ": " + why);
    // With http-port 0 the real port is known only now; derived addresses must be recomputed
    // before storage, content and seed receive them.
    _config.rebase(_httpPort);
    _storage->setAddressBase(AddressBase{_config.baseUrl, _config.avatarHosts});
    _content = std::make_unique<ContentLibrary>(_config);
    _http->setContent(*_content);
    _seeded = seedIfEmpty(*_storage, *_accounts, *_content, _config, _clock());
    if (!_seeded.empty() && _config.demoPassword.empty()) {
        const std::string path = _config.dataDir + "/demo-accounts.txt";
        writeDemoAccounts(path, _seeded);
        logLine("seed: demo account passwords written to " + path);
    }
    _game = std::make_unique<GameService>(GameEnvironment{*_storage, _config, *_content, _clock, _random});
    try {
        // rebase() ran complete(), which holds gamePort to 0 to 65535, so the cast loses nothing.
        _tcp = std::make_unique<GameTcpServer>(_config.bindAddress, static_cast<uint16_t>(_config.gamePort),
                                               *_game, *_accounts, _clock, GameLimits::of(_config));
    } catch (const boost::system::system_error& e) {
        throw std::runtime_error("cannot listen on the game port " + _config.bindAddress + ":" +
                                 std::to_string(_config.gamePort) + ": " + e.code().message());
    }
    _gamePort = _tcp->port();
}

ServerApp::~ServerApp() { stop(); }

void ServerApp::start()
{
    if (_running)
        return;
    _running = true;
    _tcp->start();
    _http->start();
    logLine("server: game port " + _config.bindAddress + ":" + std::to_string(_gamePort) + ", http " +
            _config.baseUrl + " (port " + std::to_string(_httpPort) + "), data " + _config.dataDir);
}

void ServerApp::stop()
{
    if (!_running)
        return;
    _running = false;
    _tcp->stop();
    _http->stop();
}

void ServerApp::waitForSignal()
{
    boost::asio::io_context signals;
    boost::asio::signal_set set(signals, SIGINT, SIGTERM);
    set.async_wait([](const boost::system::error_code&, int) {});
    // run() returns once the single pending wait has completed, because the context then has no
    // work left.
    signals.run();
    logLine("server: stopping");
}

} // namespace server
