// The game port: TCP connections that open with a session token and then carry request frames
// and heartbeats in the host-wire envelope.
#pragma once

#include "server/AccountService.h"
#include "server/GameService.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <functional>
#include <memory>
#include <thread>

namespace server {

struct ServerConfig;

struct GameLimits {
    int idleSeconds = 120;        // a connection without any envelope this long is closed
    size_t pendingBytes = 256 * 1024; // past this much unread output, requests wait
    int stalledSeconds = 10;      // and when it stays that full this long, the connection ends
    static GameLimits of(const ServerConfig& config);
};

// Serves on one thread of its own, started by start().
class GameTcpServer {
public:
    // Binds at once, refusing a port another listener has; port 0 picks a free port (see port()).
    // Raises boost::system::system_error when the port cannot be had.
    GameTcpServer(const std::string& address, uint16_t port, GameService& game, AccountService& accounts,
                  std::function<int64_t()> clock, GameLimits limits = {});
    ~GameTcpServer();

    uint16_t port() const { return _port; }
    void start();
    void stop();

private:
    void accept();

    boost::asio::io_context _io;
    boost::asio::ip::tcp::acceptor _acceptor;
    boost::asio::steady_timer _retry;
    std::thread _thread;
    GameService& _game;
    AccountService& _accounts;
    std::function<int64_t()> _clock;
    uint16_t _port = 0;
    GameLimits _limits;
};

} // namespace server
