// The desktop network's account jobs: login over HTTP then the game session, the saved session
// token (mode 0600, never printed) and logout. The password is never logged and lives only
// until the login request is built.
#include "host/desktop/DesktopNetwork.h"

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "host/desktop/DesktopHttpAnswers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <sstream>

namespace host {

using namespace desktop_http;

void DesktopNetwork::saveToken() const
{
    if (settings_.tokenFile.empty()) return;
    const std::string temporary = settings_.tokenFile + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        engine::log("desktop host: the session could not be saved");
        return;
    }
    ::fchmod(fd, 0600);
    const std::string data = token_ + "\n" + std::to_string(account_) + "\n" + name_ + "\n" + std::to_string(expires_) + "\n";
    const bool written = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), settings_.tokenFile.c_str()) != 0) ::unlink(temporary.c_str());
}

void DesktopNetwork::forgetToken()
{
    token_.clear();
    if (!settings_.tokenFile.empty()) ::unlink(settings_.tokenFile.c_str());
}

bool DesktopNetwork::resumeSavedSession()
{
    if (settings_.tokenFile.empty()) return false;
    std::istringstream saved(readFile(settings_.tokenFile));
    std::string token, account, name, expires;
    if (!std::getline(saved, token) || token.empty() || !std::getline(saved, account)) return false;
    std::getline(saved, name);
    // A session past its end is not worth a round trip: the server would refuse it.
    if (std::getline(saved, expires) && !expires.empty() && std::atoll(expires.c_str()) <= static_cast<long long>(std::time(nullptr))) {
        ::unlink(settings_.tokenFile.c_str());
        return false;
    }
    post([this, token, account, name] {
        token_ = token;
        account_ = std::atoll(account.c_str());
        name_ = name;
        const int error = openSession();
        auto event = bridge_.loginEvent;
        const int64_t number = account_;
        const std::string shown = name_;
        if (error == kSessionRefused) forgetToken();
        engine::runOnMainThread([event, number, shown, error] { event(number, shown, error); });
    });
    return true;
}

void DesktopNetwork::login(const std::string& account, std::string password)
{
    post([this, account, password = std::move(password)]() mutable {
        httplib::Client client(settings_.address.host, settings_.address.httpPort);
        configure(client, settings_);
        httplib::Params form{{"account", account}, {"password", password}};
        // The password lives only until the request is sent.
        std::fill(password.begin(), password.end(), '\0');
        password.clear();
        httplib::Result result = client.Post("/account/login", form);
        for (auto& field : form) std::fill(field.second.begin(), field.second.end(), '\0');
        form.clear();

        auto event = bridge_.loginEvent;
        auto report = [event](int64_t number, std::string name, int code) {
            engine::runOnMainThread([event, number, name, code] { event(number, name, code); });
        };
        const int64_t typed = std::atoll(account.c_str());
        if (!result) {
            report(typed, "", isNetworkAvailable() ? kCannotConnect : kNoNetwork);
            return;
        }
        rapidjson::Document json;
        if (result->status != 200 || !readJson(result->body, json) || number(json, "ret", -1) != 0) {
            engine::log("desktop host: login refused for account %s (status %d)", account.c_str(), result->status);
            report(typed, "", result->status == 401 || result->status == 400 ? kWrongPassword : kCannotConnect);
            return;
        }
        token_ = text(json, "token");
        expires_ = number(json, "expires", 0);
        account_ = number(json, "account", typed);
        name_ = text(json, "name");
        const int error = openSession();
        if (error == 0) saveToken();
        else if (error == kSessionRefused) forgetToken();
        report(account_, error == 0 ? name_ : std::string(), error);
    });
}

void DesktopNetwork::logout()
{
    post([this] {
        const std::string token = token_;
        closeConnection();
        failAllPending(kConnectionLost);
        forgetToken();
        if (token.empty()) return;
        httplib::Client client(settings_.address.host, settings_.address.httpPort);
        configure(client, settings_);
        httplib::Headers headers{{"Authorization", "Bearer " + token}};
        if (!client.Post("/account/logout", headers, "", "text/plain"))
            engine::log("desktop host: the server could not be told of the logout");
    });
}

} // namespace host
