// The game port: TCP connections that open with a session token and then carry request frames
// and heartbeats in the host-wire envelope.
#pragma once

#include "server/AccountService.h"
#include "server/GameService.h"

#include <asio.hpp>

#include <functional>
#include <memory>

namespace server {

class GameTcpServer {
public:
    // Binds at once; port 0 picks a free port (see port()).
    // A connection without any envelope for idleSeconds is closed.
    GameTcpServer(asio::io_context& io, const std::string& address, uint16_t port, GameService& game,
                  AccountService& accounts, std::function<int64_t()> clock, int idleSeconds = 120);

    uint16_t port() const { return _port; }
    void stop();

private:
    void accept();

    [[maybe_unused]] asio::io_context& _io;
    asio::ip::tcp::acceptor _acceptor;
    asio::steady_timer _retry;
    GameService& _game;
    AccountService& _accounts;
    std::function<int64_t()> _clock;
    uint16_t _port = 0;
    int _idleSeconds;
};

} // namespace server
