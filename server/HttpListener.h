// The HTTP transport: one listening socket (bound exclusively, with a long listen queue), a pool
// of threads, kept-alive connections, a time limit on reading each request, a cap on the body,
// a cap on concurrent connections per client address, and a JSON refusal for every request it
// cannot hand on.
#pragma once

#include "server/HttpMessage.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace server {

struct HttpLimits {
    int threads = 8;
    int readSeconds = 5;       // from a request's first byte to its last
    int keepAliveSeconds = 60; // an idle kept-alive connection is closed after this long
    int perAddress = 32;       // concurrent connections of one client address
    size_t bodyBytes = 1 << 20;
};

class HttpListener {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    using Logger = std::function<void(const HttpRequest&, const HttpResponse&)>;

    HttpListener(HttpLimits limits, Handler handler, Logger logger);
    ~HttpListener();

    // Binds and listens; port 0 picks a free one. Returns the port, or −1 with the reason in
    // *why when the port cannot be had (another listener on it included).
    int bind(const std::string& address, int port, std::string* why = nullptr);
    void start();
    void stop();
    bool running() const { return _running; }

    // Counting of open connections per address (shared with the connections themselves).
    struct Peers {
        std::mutex mutex;
        std::map<std::string, int> open;
    };

private:
    void accept();

    HttpLimits _limits;
    Handler _handler;
    Logger _logger;
    boost::asio::io_context _io;
    boost::asio::ip::tcp::acceptor _acceptor;
    std::shared_ptr<Peers> _peers = std::make_shared<Peers>();
    std::vector<std::thread> _threads;
    std::atomic<bool> _running{false};
};

} // namespace server
