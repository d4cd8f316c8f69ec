// The game port.
#include "server/GameTcpServer.h"

#include "server/HostWire.h"
#include "server/ServerConfig.h"
#include "server/ServerLog.h"

#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <deque>

namespace server {

namespace {

namespace asio = boost::asio;
using error_code = boost::system::error_code;

// Serves the game port: GameTcpServer accepts sockets on one thread and gives each a Connection,
// which reads length-prefixed envelopes, passes requests to GameService and queues the replies.
// The first envelope must carry a session token, which is looked up again before each request. An
// envelope is handled completely before the next is read, and with a single thread running the
// handlers the buffers and flags need no lock. Pending callbacks hold a shared_ptr to their
// Connection, so it lives until the last of them has run.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(asio::ip::tcp::socket socket, GameService& game, AccountService& accounts,
               std::function<int64_t()>& clock, const GameLimits& limits)
        : _socket(std::move(socket)), _timer(_socket.get_executor()), _stall(_socket.get_executor()), _game(game),
          _accounts(accounts), _clock(clock), _limits(limits)
    {
        error_code ec;
        // The client may be gone already; the error_code form then leaves "?" as the peer and does
        // not throw.
        const auto remote = _socket.remote_endpoint(ec);
        _peer = ec ? "?" : remote.address().to_string() + ":" + std::to_string(remote.port());
    }

    void start()
    {
        error_code ec;
        _socket.set_option(asio::ip::tcp::no_delay(true), ec);
        readLength();
    }

private:
    void armTimer()
    {
        // A new expiry cancels the earlier wait, whose callback then arrives with an error and
        // does nothing. The timer is armed once per envelope, so the limit spans length and body
        // together and a trickle of bytes does not extend it.
        _timer.expires_after(std::chrono::seconds(_limits.idleSeconds));
        _timer.async_wait([self = shared_from_this()](const error_code& ec) {
            if (!ec)
                self->close("idle");
        });
    }

    void readLength()
    {
        armTimer();
        asio::async_read(_socket, asio::buffer(_lengthBytes),
                         [self = shared_from_this()](const error_code& ec, size_t) {
                             // An end of stream here is the usual way for a client to leave, so
                             // the reason is empty and close logs nothing. In readBody the same
                             // event cuts an envelope short and is logged.
                             if (ec)
                                 return self->close(ec == asio::error::eof ? "" : ec.message());
                             // The length is big-endian: bytes 0, 0, 1, 4 give 260.
                             const uint32_t n = (uint32_t(self->_lengthBytes[0]) << 24) |
                                                (uint32_t(self->_lengthBytes[1]) << 16) |
                                                (uint32_t(self->_lengthBytes[2]) << 8) | self->_lengthBytes[3];
                             // The lower bound guarantees the kind byte that onEnvelope reads; the
                             // upper one limits what readBody allocates.
                             if (n == 0 || n > kMaxHostEnvelope)
                                 return self->close("envelope of " + std::to_string(n) + " bytes");
                             self->readBody(n);
                         });
    }

    void readBody(uint32_t n)
    {
        _body.resize(n);
        asio::async_read(_socket, asio::buffer(_body), [self = shared_from_this()](const error_code& ec, size_t) {
            if (ec)
                return self->close(ec.message());
            // open stays false when onEnvelope throws, so no further read starts on the closed
            // connection.
            bool open = false;
            try {
                open = self->onEnvelope();
            } catch (const std::exception& e) {
                // A storage failure while checking the session: this connection ends, the server goes on.
                self->close(std::string("failure: ") + e.what());
            }
            if (open)
                self->readNextOrPause();
        });
    }

    // A client that sends but does not read would make its replies pile up here: past the cap
    // its next request waits until the output drains, and a connection that stays full ends.
    void readNextOrPause()
    {
        if (_closed)
            return;
        if (_pending <= _limits.pendingBytes)
            return readLength();
        _paused = true;
        // No read is under way during a pause, so the idle limit must not run; the stall timer
        // takes over until resumeIfDrained.
        _timer.cancel();
        logLine("game connection paused peer=" + _peer + " account=" + std::to_string(_session.account) + ": " +
                std::to_string(_pending) + " bytes of replies waiting to be read");
        _stall.expires_after(std::chrono::seconds(_limits.stalledSeconds));
        _stall.async_wait([self = shared_from_this()](const error_code& ec) {
            // A wait that has already expired can no longer be cancelled and still reports
            // success, so _paused tells whether the output drained in the meantime.
            if (!ec && self->_paused)
                self->close("replies unread for " + std::to_string(self->_limits.stalledSeconds) + " s");
        });
    }

    void resumeIfDrained()
    {
        // Reading resumes only at half the cap, so a connection near the limit does not stop and
        // start with each reply. With a cap of 1000 bytes it pauses at 1001 and resumes at 500.
        if (!_paused || _closed || _pending > _limits.pendingBytes / 2)
            return;
        _paused = false;
        _stall.cancel();
        readLength();
    }

    // False when the connection was closed.
    bool onEnvelope()
    {
        const auto kind = static_cast<EnvelopeKind>(static_cast<uint8_t>(_body[0]));
        // The payload is a view into _body, valid until the next readBody resizes it; the request
        // is therefore finished before reading goes on.
        const std::string_view payload(_body.data() + 1, _body.size() - 1);
        if (!_open) {
            // The size is checked before the token is copied or looked up.
            if (kind != EnvelopeKind::Session || payload.size() > kMaxToken) {
                close("no session");
                return false;
            }
            _token.assign(payload);
            const auto session = _accounts.session(_token, _clock());
            if (!session) {
                close("invalid session token");
                return false;
            }
            _open = true;
            // Identity comes from the account behind the token, never from a frame.
            _session.account = session->account;
            _session.uid = _game.uidOfAccount(session->account);
            logLine("game session opened peer=" + _peer + " account=" + std::to_string(_session.account) +
                    " uid=" + std::to_string(_session.uid));
            send(envelope(EnvelopeKind::SessionOk, sessionOkPayload(_session.account, _session.uid)));
            return true;
        }
        switch (kind) {
        case EnvelopeKind::HeartBeat:
            // What keeps a quiet client connected is the readLength that follows, which arms the
            // idle timer again.
            send(envelope(EnvelopeKind::Reply, replyFrame(kHeartBeatReply, {})));
            return true;
        case EnvelopeKind::Request: {
            // handleFrame relies on a checked header, so a faulty frame must end here.
            if (const std::string fault = requestFrameFault(payload); !fault.empty()) {
                close(fault);
                return false;
            }
            // The lookup is repeated with the current time, so a session that ends while the
            // connection is open stops working at its next request.
            if (!_accounts.session(_token, _clock())) {
                close("session expired or revoked");
                return false;
            }
            // An unknown command yields no reply, yet the connection stays open.
            if (auto reply = _game.handleFrame(_session, payload.data(), static_cast<uint32_t>(payload.size())))
                send(envelope(EnvelopeKind::Reply, *reply));
            return true;
        }
        // A second Session envelope also ends up here, since the token is accepted only while
        // _open is false.
        default:
            close("envelope kind " + std::to_string(static_cast<int>(kind)));
            return false;
        }
    }

    void send(std::string data)
    {
        // The size must be added before the move empties data.
        _pending += data.size();
        _outbox.push_back(std::move(data));
        // A size of 1 means no write was in progress. Otherwise the running write's callback takes
        // the next entry, so writes never overlap and replies keep their order.
        if (_outbox.size() == 1)
            writeNext();
    }

    void writeNext()
    {
        // The buffer points into the front entry, which must stay in place until the callback.
        // Appending to a deque does not move its elements, so send may queue more meanwhile.
        asio::async_write(_socket, asio::buffer(_outbox.front()),
                          [self = shared_from_this()](const error_code& ec, size_t) {
                              if (ec)
                                  return self->close(ec.message());
                              self->_pending -= self->_outbox.front().size();
                              self->_outbox.pop_front();
                              if (!self->_outbox.empty())
                                  self->writeNext();
                              self->resumeIfDrained();
                          });
    }

    void close(const std::string& why)
    {
        // Several callbacks can fail for the same cause; only the first closes and logs.
        if (_closed)
            return;
        _closed = true;
        if (!why.empty())
            logLine("game connection closed peer=" + _peer + " account=" + std::to_string(_session.account) + ": " +
                    why);
        error_code ec;
        _timer.cancel();
        _stall.cancel();
        _socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
        // Closing aborts the pending reads and writes, whose callbacks then release their hold on
        // this object.
        _socket.close(ec);
    }

    // Declared before the timers because they are built from its executor, and members are
    // initialised in declaration order.
    asio::ip::tcp::socket _socket;
    asio::steady_timer _timer;
    asio::steady_timer _stall;
    GameService& _game;
    AccountService& _accounts;
    // This and _limits refer to members of the GameTcpServer, which must outlive the use of them
    // here.
    std::function<int64_t()>& _clock;
    const GameLimits& _limits;
    std::string _peer;
    std::array<uint8_t, 4> _lengthBytes{};
    std::string _body;
    std::deque<std::string> _outbox;
    size_t _pending = 0; // bytes in the outbox
    bool _paused = false;
    std::string _token; // kept in memory only, to recheck the session
    GameSession _session;
    bool _open = false;
    bool _closed = false;
};

} // namespace

GameLimits GameLimits::of(const ServerConfig& config)
{
    GameLimits limits;
    limits.idleSeconds = config.idleSeconds;
    limits.pendingBytes = static_cast<size_t>(config.gamePendingBytes);
    limits.stalledSeconds = config.gameStalledSeconds;
    return limits;
}

GameTcpServer::GameTcpServer(const std::string& address, uint16_t port, GameService& game, AccountService& accounts,
                             std::function<int64_t()> clock, GameLimits limits)
    : _acceptor(_io), _retry(_io), _game(game), _accounts(accounts), _clock(std::move(clock)),
      _limits(limits)
{
    namespace asio = boost::asio;
    // These calls throw on failure, so a bad address or an occupied port makes construction fail.
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(address), port);
    _acceptor.open(endpoint.protocol());
    // Lets a restarted server bind while old connections on the port are still in TIME_WAIT.
    _acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
    _acceptor.bind(endpoint);
    _acceptor.listen(asio::socket_base::max_listen_connections);
    // Read back because port 0 makes the system choose one.
    _port = _acceptor.local_endpoint().port();
    // This only queues the first accept; its callback runs once start has the thread running _io.
    accept();
}

GameTcpServer::~GameTcpServer() { stop(); }

void GameTcpServer::start()
{
    if (_thread.joinable())
        return;
    _thread = std::thread([this] {
        // The guard keeps run from returning when no work is pending.
        auto guard = boost::asio::make_work_guard(_io);
        for (;;) {
            try {
                // An exception from a handler leaves run, and the loop enters it again so the
                // other connections go on. A normal return comes from stop and ends the thread.
                _io.run();
                return;
            } catch (const std::exception& e) {
                logLine(std::string("server: game port handler failed: ") + e.what());
            }
        }
    });
}

void GameTcpServer::stop()
{
    // The order matters: stop makes run return once the current handler is done, join waits for
    // that, and only then is the acceptor closed. Calling it twice is harmless, but it must not
    // run on _thread, which cannot join itself.
    _io.stop();
    if (_thread.joinable())
        _thread.join();
    // The thread has ended: nothing else touches the acceptor now.
    error_code ec;
    _acceptor.close(ec);
    _retry.cancel();
}

void GameTcpServer::accept()
{
    namespace asio = boost::asio;
    _acceptor.async_accept([this](const error_code& ec, asio::ip::tcp::socket socket) {
        if (ec == asio::error::operation_aborted || !_acceptor.is_open())
            return; // closed by stop()
        if (ec) {
            // Out of descriptors and the like: try again shortly rather than stop accepting.
            logLine("game port: accept failed: " + ec.message());
            // The pause keeps a lasting error from turning into a busy loop.
            _retry.expires_after(std::chrono::milliseconds(100));
            _retry.async_wait([this](const error_code& wait) {
                if (!wait)
                    accept();
            });
            return;
        }
        // The shared_ptr made here is temporary; the callbacks that start sets up are what keep
        // the connection alive.
        std::make_shared<Connection>(std::move(socket), _game, _accounts, _clock, _limits)->start();
        accept();
    });
}

} // namespace server
