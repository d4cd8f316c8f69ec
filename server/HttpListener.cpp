// The HTTP transport on Boost.Beast.
#include "server/HttpListener.h"

#include "server/FormFields.h"
#include "server/ServerLog.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <optional>

namespace server {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// Holds one place of an address in the per-address count for as long as it lives.
class PeerSlot {
public:
    PeerSlot(std::shared_ptr<HttpListener::Peers> peers, std::string address)
        : _peers(std::move(peers)), _address(std::move(address))
    {
    }
    // False when the address already has `cap` connections open (nothing is taken then).
    bool take(int cap)
    {
        std::lock_guard lock(_peers->mutex);
        int& open = _peers->open[_address];
        if (cap > 0 && open >= cap)
            return false;
        ++open;
        _taken = true;
        return true;
    }
    ~PeerSlot()
    {
        if (!_taken)
            return;
        std::lock_guard lock(_peers->mutex);
        if (--_peers->open[_address] <= 0)
            _peers->open.erase(_address);
    }

private:
    std::shared_ptr<HttpListener::Peers> _peers;
    std::string _address;
    bool _taken = false;
};

http::response<http::string_body> toBeast(const HttpResponse& res, unsigned version, bool keepAlive)
{
    http::response<http::string_body> out{static_cast<http::status>(res.status), version};
    out.set(http::field::content_type, res.contentType);
    if (!res.allow.empty())
        out.set(http::field::allow, res.allow);
    for (const auto& [name, value] : res.headers)
        out.set(name, value);
    out.keep_alive(keepAlive);
    out.body() = res.body;
    out.prepare_payload();
    return out;
}

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, const HttpLimits& limits, HttpListener::Handler& handler,
               HttpListener::Logger& logger, std::string peer, std::unique_ptr<PeerSlot> slot)
        : _stream(std::move(socket)), _limits(limits), _handler(handler), _logger(logger), _peer(std::move(peer)),
          _slot(std::move(slot))
    {
    }

    void start()
    {
        beast::error_code ec;
        _stream.socket().set_option(tcp::no_delay(true), ec);
        waitForRequest();
    }

    // Answers at once and closes: the address has too many connections open.
    void refuseBusy()
    {
        _request.method = "-";
        finish(refusal(503, 503, "too many connections from this address"), 11, false);
    }

private:
    // An idle kept-alive connection waits for the first byte under its own, longer limit.
    void waitForRequest()
    {
        if (_buffer.size() > 0)
            return readRequest();
        _stream.expires_after(std::chrono::seconds(_limits.keepAliveSeconds));
        _stream.async_read_some(_buffer.prepare(4096), [self = shared_from_this()](beast::error_code ec, size_t n) {
            if (ec)
                return self->close();
            self->_buffer.commit(n);
            self->readRequest();
        });
    }

    void readRequest()
    {
        _parser.emplace();
        _parser->header_limit(16 * 1024);
        _parser->body_limit(_limits.bodyBytes);
        // The whole request, header and body, within one short limit.
        _stream.expires_after(std::chrono::seconds(_limits.readSeconds));
        http::async_read(_stream, _buffer, *_parser, [self = shared_from_this()](beast::error_code ec, size_t) {
            self->onRead(ec);
        });
    }

    void onRead(beast::error_code ec)
    {
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::eof ||
            ec == net::error::connection_reset)
            return close();
        _request = HttpRequest{};
        _request.peer = _peer;
        if (ec == http::error::body_limit)
            return finish(refusal(413, 3, "request body too large"), 11, false);
        if (ec) {
            _request.method = "-";
            return finish(refusal(400, 1, "malformed request"), 11, false);
        }
        const auto& req = _parser->get();
        _request.method = std::string(req.method_string());
        const std::string_view target(req.target().data(), req.target().size());
        const std::string_view rawPath = target.substr(0, target.find('?'));
        const auto path = percentDecode(rawPath, false);
        _request.path = path ? *path : std::string(rawPath);
        _request.contentType = std::string(req[http::field::content_type]);
        _request.authorization = std::string(req[http::field::authorization]);
        _request.body = req.body();
        const bool keepAlive = req.keep_alive();
        const unsigned version = req.version();
        if (!path)
            return finish(refusal(400, 1, "malformed path"), version, keepAlive);
        HttpResponse res;
        try {
            res = _handler(_request);
        } catch (const std::exception& e) {
            logLine(std::string("http: request failed: ") + e.what());
            res = refusal(500, 5, "server error");
        }
        finish(res, version, keepAlive);
    }

    void finish(const HttpResponse& res, unsigned version, bool keepAlive)
    {
        write(toBeast(res, version, keepAlive), res);
    }

    void write(http::response<http::string_body> out, const HttpResponse& res)
    {
        if (_logger)
            _logger(_request, res);
        _response = std::make_shared<http::response<http::string_body>>(std::move(out));
        _stream.expires_after(std::chrono::seconds(_limits.keepAliveSeconds));
        http::async_write(_stream, *_response, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec || !self->_response->keep_alive())
                return self->close();
            self->_response.reset();
            self->waitForRequest();
        });
    }

    void close()
    {
        // The place is given back before the peer can see the close, so a client that
        // reconnects at once is not refused for a connection that is already going.
        _slot.reset();
        beast::error_code ec;
        _stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        _stream.close();
    }

    beast::tcp_stream _stream;
    const HttpLimits& _limits;
    HttpListener::Handler& _handler;
    HttpListener::Logger& _logger;
    std::string _peer;
    std::unique_ptr<PeerSlot> _slot;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::string_body>> _parser;
    std::shared_ptr<http::response<http::string_body>> _response;
    HttpRequest _request;
};

} // namespace

HttpListener::HttpListener(HttpLimits limits, Handler handler, Logger logger)
    : _limits(limits), _handler(std::move(handler)), _logger(std::move(logger)), _acceptor(_io)
{
}

HttpListener::~HttpListener() { stop(); }

int HttpListener::bind(const std::string& address, int port, std::string* why)
{
    beast::error_code ec;
    const auto ip = net::ip::make_address(address, ec);
    if (ec) {
        if (why)
            *why = "bad address " + address;
        return -1;
    }
    const tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    _acceptor.open(endpoint.protocol(), ec);
    // Address reuse lets a restart bind over connections still in TIME_WAIT; it never lets a
    // second listener share the port (that would need port reuse, which stays off).
    if (!ec)
        _acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        _acceptor.bind(endpoint, ec);
    if (!ec)
        _acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        if (why)
            *why = ec.message();
        beast::error_code ignored;
        _acceptor.close(ignored);
        return -1;
    }
    return _acceptor.local_endpoint().port();
}

void HttpListener::start()
{
    if (_running || !_acceptor.is_open())
        return;
    _running = true;
    accept();
    for (int i = 0; i < std::max(1, _limits.threads); ++i)
        _threads.emplace_back([this] {
            for (;;) {
                try {
                    _io.run();
                    return;
                } catch (const std::exception& e) {
                    logLine(std::string("http: handler failed: ") + e.what());
                }
            }
        });
}

void HttpListener::stop()
{
    if (!_running)
        return;
    _io.stop();
    for (auto& t : _threads)
        t.join();
    _threads.clear();
    beast::error_code ec;
    _acceptor.close(ec);
    _running = false;
}

void HttpListener::accept()
{
    // Each connection runs on its own strand: the pool has many threads, and a stream's read
    // limit fires on its timer while a read or write of the same stream may be completing;
    // unserialised, the two close and use one socket at once.
    _acceptor.async_accept(net::make_strand(_io), [this](beast::error_code ec, tcp::socket socket) {
        if (!_acceptor.is_open())
            return;
        if (ec) {
            logLine("http: accept failed: " + ec.message());
            // Out of descriptors and the like: try again shortly rather than stop accepting.
            auto retry = std::make_shared<net::steady_timer>(_io, std::chrono::milliseconds(100));
            retry->async_wait([this, retry](beast::error_code) { accept(); });
            return;
        }
        beast::error_code peerError;
        const auto remote = socket.remote_endpoint(peerError);
        const std::string address = peerError ? "?" : remote.address().to_string();
        auto slot = std::make_unique<PeerSlot>(_peers, address);
        const bool admitted = slot->take(_limits.perAddress);
        auto connection = std::make_shared<Connection>(std::move(socket), _limits, _handler, _logger, address,
                                                       std::move(slot));
        if (admitted) {
            connection->start();
        } else {
            logLine("http: connection limit of " + std::to_string(_limits.perAddress) + " reached for " + address);
            connection->refuseBusy();
        }
        accept();
    });
}

} // namespace server
