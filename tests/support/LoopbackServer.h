// An HTTP server on 127.0.0.1 running inside the test process, plus a main-thread pump.
#pragma once

#include "engine/base/MainThread.h"

#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class LoopbackServer {
public:
    LoopbackServer()
    {
        server_.set_logger([this](const httplib::Request& request, const httplib::Response&) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++hits_[request.path];
        });
    }

    // Routes and settings go in before start(); serve() may also add routes after it.
    httplib::Server& server() { return server_; }

    void start()
    {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer()
    {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    // Serves `body` at `path`; `delay` holds the answer back first.
    void serve(const std::string& path, std::string body, int status = 200,
               std::chrono::milliseconds delay = std::chrono::milliseconds(0))
    {
        server_.Get(path, [body, status, delay](const httplib::Request&, httplib::Response& response) {
            std::this_thread::sleep_for(delay);
            response.status = status;
            response.set_content(body, "application/octet-stream");
        });
    }

    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // How many requests for `path` have been answered.
    int hits(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return hits_[path];
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::map<std::string, int> hits_;
};

// Runs the main-thread queue, as the frame loop would, until `done` or the deadline.
inline bool pumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        engine::drainMainThreadQueue();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    engine::drainMainThreadQueue();
    return done();
}

} // namespace testing_support
