// The desktop network's account jobs: login over HTTP then the game session, the verification
// code the server may ask for, the saved session token (mode 0600, never printed) and logout.
// The password is never logged and lives only until the login request is built.
#include "host/desktop/DesktopNetwork.h"

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "host/desktop/DesktopHttpAnswers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <sstream>

namespace host {

using namespace desktop_http;

namespace {

// The session file holds one field a line; a display name may hold line breaks of its own.
std::string escapedLine(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::string unescapedLine(const std::string& line)
{
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const char next = line[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

} // namespace

void DesktopNetwork::saveToken() const
{
    if (settings_.tokenFile.empty()) return;
    const std::string data =
        token_ + "\n" + std::to_string(account_) + "\n" + escapedLine(name_) + "\n" + std::to_string(expires_) + "\n";
    if (!writePrivateFile(settings_.tokenFile, data)) engine::log("desktop host: the session could not be saved");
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
    name = unescapedLine(name);
    post([this, token, account, name] {
        token_ = token;
        account_ = std::atoll(account.c_str());
        name_ = name;
        const int error = openSession();
        if (error == kSessionRefused) forgetToken();
        reportLogin(account_, name_, error);
    });
    return true;
}

void DesktopNetwork::reportLogin(int64_t number, const std::string& name, int code)
{
    // The player's web page, once a run, on the terminal: the game itself opens no page.
    if (code == 0 && !pageShown_.exchange(true)) {
        std::printf("lumicot: the player's page: %s/p/%lld\n", settings_.address.httpBase().c_str(),
                    static_cast<long long>(number));
        std::fflush(stdout);
    }
    auto event = bridge_.loginEvent;
    engine::runOnMainThread([event, number, name, code] { event(number, name, code); });
}

void DesktopNetwork::login(const std::string& account, std::string password)
{
    post([this, account, password = std::move(password)]() mutable {
        // A new attempt ends any verification round of an earlier one.
        endChallenge();
        httplib::Client client(settings_.address.host, settings_.address.httpPort);
        configure(client, settings_);
        httplib::Params form{{"account", account}, {"password", password}};
        // The password lives only until the request is sent.
        std::fill(password.begin(), password.end(), '\0');
        password.clear();
        httplib::Result result = client.Post("/account/login", form);
        for (auto& field : form) std::fill(field.second.begin(), field.second.end(), '\0');
        form.clear();
        const int64_t typed = std::atoll(account.c_str());
        answerLogin(static_cast<bool>(result), result ? result->status : 0, result ? result->body : std::string(), typed,
                    false);
    });
}

void DesktopNetwork::answerLogin(bool reached, int status, const std::string& body, int64_t typed, bool verifying)
{
    if (!reached) {
        endChallenge();
        reportLogin(typed, "", isNetworkAvailable() ? kCannotConnect : kNoNetwork);
        return;
    }
    rapidjson::Document json;
    const bool readable = readJson(body, json);
    const int64_t ret = readable ? number(json, "ret", -1) : -1;
    if (status == 403 && (ret == 7 || ret == 8)) {
        // The server asks for a code (7), or for another one after a wrong code (8).
        const std::string challenge = text(json, "challenge");
        engine::log("desktop host: %s for account %lld", ret == 7 ? "a verification code is asked" : "wrong verification code",
                    static_cast<long long>(typed));
        if (!isChallenge(challenge)) {
            endChallenge();
            reportLogin(typed, "", kChallengeGone);
            return;
        }
        challenge_ = challenge;
        challengeAccount_ = typed;
        fetchCodePicture();
        return;
    }
    endChallenge();
    if (status != 200 || ret != 0) {
        engine::log("desktop host: login refused for account %lld (status %d)", static_cast<long long>(typed), status);
        // Only the verification answer's 400 means its challenge is gone; the login's is a form
        // the server could not take, as good as a wrong account.
        int code = kCannotConnect;
        if (status == 401 || (status == 400 && !verifying)) code = kWrongPassword;
        else if (status == 400) code = kChallengeGone;
        reportLogin(typed, "", code);
        return;
    }
    token_ = text(json, "token");
    expires_ = number(json, "expires", 0);
    account_ = number(json, "account", typed);
    name_ = text(json, "name");
    const int error = openSession();
    if (error == 0) saveToken();
    else if (error == kSessionRefused) forgetToken();
    reportLogin(account_, error == 0 ? name_ : std::string(), error);
}

void DesktopNetwork::fetchCodePicture()
{
    const int64_t account = challengeAccount_;
    httplib::Client client(settings_.address.host, settings_.address.httpPort);
    configure(client, settings_);
    httplib::Result result = client.Get(("/account/verify-code/" + challenge_).c_str());
    if (!result) {
        endChallenge();
        reportLogin(account, "", isNetworkAvailable() ? kCannotConnect : kNoNetwork);
        return;
    }
    if (result->status != 200 || !isPng(result->body) || !writePrivateFile(settings_.codePictureFile, result->body)) {
        engine::log("desktop host: no verification picture for account %lld (status %d)", static_cast<long long>(account),
                    result->status);
        endChallenge();
        reportLogin(account, "", kChallengeGone);
        return;
    }
    engine::log("desktop host: a verification picture for account %lld", static_cast<long long>(account));
    auto verify = bridge_.verifyCode;
    const std::string path = settings_.codePictureFile;
    engine::runOnMainThread([verify, path] { verify(path); });
}

void DesktopNetwork::endChallenge()
{
    if (challenge_.empty()) return;
    challenge_.clear();
    challengeAccount_ = 0;
    if (!settings_.codePictureFile.empty()) ::unlink(settings_.codePictureFile.c_str());
}

void DesktopNetwork::refreshVerifyCode()
{
    post([this] {
        if (challenge_.empty()) {
            engine::log("desktop host: no verification code is asked for");
            return;
        }
        fetchCodePicture();
    });
}

void DesktopNetwork::commitVerifyCode(const std::string& code)
{
    post([this, code] {
        if (challenge_.empty()) {
            // The screen waits for an answer all the same.
            engine::log("desktop host: no verification code is asked for");
            reportLogin(0, "", kChallengeGone);
            return;
        }
        const int64_t account = challengeAccount_;
        httplib::Client client(settings_.address.host, settings_.address.httpPort);
        configure(client, settings_);
        httplib::Result result = client.Post("/account/verify", httplib::Params{{"challenge", challenge_}, {"code", code}});
        answerLogin(static_cast<bool>(result), result ? result->status : 0, result ? result->body : std::string(), account,
                    true);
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
