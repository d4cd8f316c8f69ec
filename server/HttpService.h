// The HTTP side: accounts and sessions, the tail information, content lists, thumbnails and
// packages, avatar pictures, picture upload, posts, feedback, update and announcement.
#pragma once

#include "server/AccountService.h"
#include "server/ContentLibrary.h"
#include "server/HttpListener.h"
#include "server/HttpMessage.h"
#include "server/LoginGuard.h"
#include "server/RateLimit.h"
#include "server/ServerConfig.h"
#include "server/Storage.h"

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace server {

class HttpService {
public:
    // The content may be handed over after binding, but before start().
    HttpService(const ServerConfig& config, Storage& storage, AccountService& accounts, std::function<int64_t()> clock);
    void setContent(const ContentLibrary& content) { _content = &content; }
    ~HttpService();

    // Binds to the address exclusively; port 0 picks a free one. Returns the port, or −1 with
    // the reason in *why.
    int bind(const std::string& address, int port, std::string* why = nullptr);
    void start();
    void stop();
    bool running() const { return _listener && _listener->running(); }

    // One request through the routes, as the transport hands it on.
    HttpResponse handle(const HttpRequest& request);

    std::string picturesDir() const { return _picturesDir; }

private:
    using Matches = std::smatch;
    struct Route {
        const char* method;
        std::regex pattern;
        std::function<HttpResponse(const HttpRequest&, const Matches&)> handle;
    };
    void routes();
    HttpResponse login(const HttpRequest& req);
    HttpResponse upload(const HttpRequest& req);
    HttpResponse verify(const HttpRequest& req);
    HttpResponse loggedIn(int64_t account);

    const ServerConfig& _config;
    Storage& _storage;
    AccountService& _accounts;
    const ContentLibrary* _content = nullptr;
    std::function<int64_t()> _clock;
    std::string _picturesDir;
    RateLimit _uploads;
    LoginGuard _guard;
    std::vector<Route> _routes;
    std::unique_ptr<HttpListener> _listener;
};

} // namespace server
