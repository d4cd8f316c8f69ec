// A real HTTP server on loopback inside the test process, with a request count per path.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class LoopbackServer {
public:
    LoopbackServer()
    {
        server_.set_logger([this](const httplib::Request& request, const httplib::Response&) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++hits_[request.path];
        });
        // One request per connection, so that stopping never waits on an idle keep-alive.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer()
    {
        server_.stop();
        thread_.join();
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

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int hits(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return hits_[path];
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, int> hits_;
};
