// The HTTP side: accounts and sessions, the tail information, content lists, thumbnails and
// packages, avatar pictures, picture upload, posts, feedback, update and announcement.
#pragma once

#include "server/AccountService.h"
#include "server/ContentLibrary.h"
#include "server/ServerConfig.h"
#include "server/Storage.h"

#include <functional>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace server {

class HttpService {
public:
    // The content may be handed over after binding, but before serve().
    HttpService(const ServerConfig& config, Storage& storage, AccountService& accounts, std::function<int64_t()> clock);
    void setContent(const ContentLibrary& content) { _content = &content; }
    ~HttpService();

    // Binds to the configured address; port 0 picks a free one. Returns the port, or −1.
    int bind(const std::string& address, int port);
    // Serves until stop(); call on a thread of its own.
    bool serve();
    void stop();
    bool running() const;

    std::string picturesDir() const { return _picturesDir; }

private:
    void routes();

    const ServerConfig& _config;
    Storage& _storage;
    AccountService& _accounts;
    const ContentLibrary* _content = nullptr;
    std::function<int64_t()> _clock;
    std::string _picturesDir;
    std::unique_ptr<httplib::Server> _http;
};

} // namespace server
