// The whole server wired together: storage, content, seed, the game port and the HTTP side,
// each port served on threads of its own.
#pragma once

#include "server/AccountService.h"
#include "server/ContentLibrary.h"
#include "server/GameService.h"
#include "server/ServerConfig.h"
#include "server/Seed.h"
#include "server/SqliteStorage.h"

#include <atomic>
#include <memory>
#include <random>
#include <thread>

namespace server {

class GameTcpServer;
class HttpService;

struct ServerOptions {
    bool cheapHashing = false;           // tests only
    std::function<int64_t()> clock;      // default: the system clock
    std::function<int(int)> random;      // default: a seeded generator
};

class ServerApp {
public:
    // Opens the data directory and binds both ports (0 picks free ones). Raises on failure.
    explicit ServerApp(ServerConfig config, ServerOptions options = {});
    ~ServerApp();

    void start();
    void stop();
    // Blocks until stop() is called from another thread or a signal arrives.
    void waitForSignal();

    int gamePort() const { return _gamePort; }
    int httpPort() const { return _httpPort; }
    const ServerConfig& config() const { return _config; }
    Storage& storage() { return *_storage; }
    AccountService& accounts() { return *_accounts; }
    GameService& game() { return *_game; }
    const std::vector<DemoAccount>& seededAccounts() const { return _seeded; }

private:
    ServerConfig _config;
    std::function<int64_t()> _clock;
    std::function<int(int)> _random;
    std::mt19937 _generator;
    std::mutex _randomMutex;
    std::unique_ptr<SqliteStorage> _storage;
    std::unique_ptr<ContentLibrary> _content;
    std::unique_ptr<AccountService> _accounts;
    std::unique_ptr<GameService> _game;
    std::unique_ptr<GameTcpServer> _tcp;
    std::unique_ptr<HttpService> _http;
    std::vector<DemoAccount> _seeded;
    int _gamePort = 0;
    int _httpPort = 0;
    bool _running = false;
};

} // namespace server
