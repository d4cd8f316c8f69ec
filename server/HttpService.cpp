// The HTTP side of the server.
#include "server/HttpService.h"

#include "server/FormFields.h"
#include "server/PictureCheck.h"
#include "server/PlayerPage.h"
#include "server/PngPicture.h"
#include "server/ServerLog.h"
#include "server/StaticFiles.h"
#include "server/TextCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <thread>

namespace server {

namespace fs = std::filesystem;

namespace {

// Answers the HTTP requests for logins, uploads, posts, feedback, served files and player pages.
// The constructor sets up the listener, whose callback enters handle, and fills the route table,
// which handle searches in order by path and method. The handlers read a form or a bearer token,
// turn to the account service, the login guard or storage, and return a response for the listener
// to send. They run on the listener's thread pool, so several may use the shared members at once.
// The listener starts only once content is present.
constexpr size_t kMaxPostText = 4096;
constexpr size_t kMaxFeedback = 4096;
// Room for a form's framing around the largest picture.
constexpr size_t kFormFraming = 16 * 1024;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, just as an empty file does.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Takes 1 to 18 ASCII digits and nothing else, so a sign or a space fails; "007" gives 7. On
// failure out keeps its old value.
bool parseNumber(const std::string& text, int64_t& out)
{
    // Eighteen nines are below the int64_t maximum of about 9.2e18, so std::stoll below cannot
    // overflow and throw.
    if (text.empty() || text.size() > 18)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    out = std::stoll(text);
    return true;
}

// The bearer token of a request, empty without one.
std::string bearer(const HttpRequest& req)
{
    // The scheme must match exactly, case and single space included. rfind from position 0 can
    // match only at the very start, which makes it a prefix test.
    const std::string prefix = "Bearer ";
    return req.authorization.rfind(prefix, 0) == 0 ? req.authorization.substr(prefix.size()) : std::string();
}

HttpResponse serveFile(const std::string& root, const std::string& relative)
{
    // fileInside decides whether the name leads to a file under root; an empty result of any cause
    // becomes the same 404.
    const auto file = fileInside(root, relative);
    if (!file)
        return refusal(404, 404, "not found");
    HttpResponse res;
    res.body = readFile(*file);
    res.contentType = contentTypeOf(*file);
    return res;
}

HttpResponse ok() { return jsonAnswer(200, JsonObject().set("ret", 0)); }

// A file only the server's user may read, written whole or not at all.
bool writePrivateFile(const std::string& path, const std::string& data)
{
    // O_EXCL makes the open fail when the name is already there, so no existing file is
    // overwritten. The mode is given at creation, so the file is at no moment open to other users.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    // write may store fewer bytes than asked, on a full disk for instance, so anything but the
    // full count is a failure. The close has its own statement so that the descriptor is released
    // after a short write too.
    const bool written = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    const bool closed = ::close(fd) == 0;
    // An error can surface as late as close, so that also discards the file.
    if (!written || !closed) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

// The first word of the list that the text holds, or nothing. Matching bytes is matching
// characters here: in UTF-8 no character's bytes appear inside another's.
std::optional<std::string> refusedWordIn(const std::string& text, const std::vector<std::string>& words)
{
    // The order of the list decides, not the position in the text: for the list "b", "a" and the
    // text "ab" the result is "b". An empty word would match every text, so the list must hold
    // none.
    for (const std::string& word : words)
        if (text.find(word) != std::string::npos)
            return word;
    return std::nullopt;
}

int poolSize(int configured)
{
    if (configured > 0)
        return configured;
    // hardware_concurrency may return 0 when the count is unknown; the floor then gives 8 threads.
    // With 4 cores it is also 8, with 16 cores 16.
    return std::max(8, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace

HttpService::HttpService(const ServerConfig& config, Storage& storage, AccountService& accounts,
                         std::function<int64_t()> clock)
    : _config(config), _storage(storage), _accounts(accounts), _clock(std::move(clock)),
      _picturesDir(config.dataDir + "/pictures"), _uploads(config.uploadsPerMinute, 60),
      _guard(config.loginFailures, config.loginFailureMinutes, config.fixedVerifyCode)
{
    std::error_code ec;
    // The error code form does not throw on a file system error, so the service still comes up
    // without the directory; uploads then fail one by one with a 500.
    fs::create_directories(_picturesDir, ec);
    // Replacing the mode also takes group and other access away from a directory that existed
    // before.
    fs::permissions(_picturesDir, fs::perms::owner_all, fs::perm_options::replace, ec);
    HttpLimits limits;
    limits.threads = poolSize(config.threads);
    limits.readSeconds = config.httpReadSeconds;
    limits.keepAliveSeconds = config.httpKeepAliveSeconds;
    limits.perAddress = config.httpConnectionsPerAddress;
    // One cap for every body, whatever its type: the largest picture and a form's framing.
    limits.bodyBytes = static_cast<size_t>(config.uploadMaxBytes) + kFormFraming;
    // The callback holds this, so the service must stay at its address and outlive the listener's
    // threads.
    _listener = std::make_unique<HttpListener>(
        limits, [this](const HttpRequest& req) { return handle(req); },
        // The path only: no query, no header, no body reaches the log.
        [](const HttpRequest& req, const HttpResponse& res) {
            // Cutting comes first, so at most 256 bytes of a path are scanned and logged.
            std::string path = req.path.substr(0, 256);
            for (char& c : path)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                    c = '?'; // a decoded path must not forge or break log lines
            // The path is empty when the listener refused a request before it had parsed one; the
            // dash keeps the field in the log line.
            logLine("http " + req.method + " " + (path.empty() ? "-" : path) + " status=" +
                    std::to_string(res.status) + " out=" + std::to_string(res.body.size()));
        });
    routes();
}

// Stopping joins the listener's threads before any member is destroyed, so no handler can still be
// using them.
HttpService::~HttpService() { stop(); }

int HttpService::bind(const std::string& address, int port, std::string* why)
{
    return _listener->bind(address, port, why);
}

void HttpService::start()
{
    // The /lists and /content handlers use _content without testing it, so nothing may be served
    // before it is set.
    if (_content)
        _listener->start();
}

void HttpService::stop()
{
    // Calling this again is harmless, as the destructor does after an explicit stop: a listener
    // that is not running returns at once.
    if (_listener)
        _listener->stop();
}

// The first route that fits both path and method answers. A path that fits only under other
// methods collects them for a 405, so a POST to /lists/x is told "GET" in the Allow field; a path
// that fits no route gets a 404.
HttpResponse HttpService::handle(const HttpRequest& request)
{
    std::string allowed;
    for (const auto& route : _routes) {
        Matches m;
        // regex_match must cover the whole path, which is why the patterns carry no anchors. The
        // matches point into request.path and hold only as long as the request lives.
        if (!std::regex_match(request.path, m, route.pattern))
            continue;
        if (request.method == route.method)
            return route.handle(request, m);
        allowed += (allowed.empty() ? "" : ", ") + std::string(route.method);
    }
    if (allowed.empty())
        return refusal(404, 404, "not found");
    HttpResponse res = refusal(405, 405, "method not allowed");
    res.allow = allowed;
    return res;
}

HttpResponse HttpService::login(const HttpRequest& req)
{
    const auto fields = formFields(req.contentType, req.body);
    if (!fields)
        return refusal(400, 1, "malformed form");
    int64_t number = 0;
    const auto field = [&](const char* name) {
        const auto it = fields->find(name);
        return it == fields->end() ? std::string() : it->second;
    };
    // A missing field reads as an empty string, which parseNumber refuses, so it gets the same
    // answer as one that is not a number.
    if (!parseNumber(field("account"), number))
        return refusal(400, 1, "account number required");
    const std::string password = field("password");
    // Measured in bytes and tested before checkPassword, which therefore gets at most 1024 of
    // them.
    if (password.size() > 1024)
        return refusal(400, 1, "password too long");
    const bool right = _accounts.checkPassword(number, password);
    // The guard hears of right and wrong passwords alike and is asked before the result is used.
    // When it returns a challenge, the answer is the same 403 either way, so it does not tell
    // whether the password was right.
    if (const auto challenge = _guard.afterPassword(number, right, _clock())) {
        logLine("http: login of account " + std::to_string(number) + " needs a verification code");
        return jsonAnswer(403, JsonObject().set("ret", 7).set("msg", "verification code required").set("challenge", *challenge));
    }
    if (!right) {
        logLine("http: login refused for account " + std::to_string(number));
        return refusal(401, 1, "wrong account or password");
    }
    return loggedIn(number);
}

// The last step of both ways in, straight from login or after a verification code. An account for
// which no session can be opened gets the same answer as a wrong password.
HttpResponse HttpService::loggedIn(int64_t account)
{
    const auto result = _accounts.openSession(account, _clock());
    if (!result)
        return refusal(401, 1, "wrong account or password");
    return jsonAnswer(200, JsonObject()
                               .set("ret", 0)
                               .set("token", result->token)
                               .set("expires", result->expires)
                               .set("account", result->account.number)
                               .set("name", result->account.name));
}

HttpResponse HttpService::verify(const HttpRequest& req)
{
    const auto fields = formFields(req.contentType, req.body);
    if (!fields)
        return refusal(400, 1, "malformed form");
    const auto field = [&](const char* name) {
        const auto it = fields->find(name);
        return it == fields->end() ? std::string() : it->second;
    };
    // Only the first 16 bytes of the code are passed on. An absent code is empty, and substr from
    // 0 is valid on an empty string.
    const auto outcome = _guard.commit(field("challenge"), field("code").substr(0, 16), _clock());
    switch (outcome.kind) {
    case LoginGuard::Outcome::LoggedIn:
        logLine("http: account " + std::to_string(outcome.account) + " passed the verification code");
        return loggedIn(outcome.account);
    // The code was right but the password given earlier was not; this is where the client learns
    // of it.
    case LoginGuard::Outcome::WrongPassword:
        logLine("http: login refused for account " + std::to_string(outcome.account) + " after the verification code");
        return refusal(401, 1, "wrong account or password");
    case LoginGuard::Outcome::WrongCode:
        logLine("http: wrong verification code for account " + std::to_string(outcome.account));
        // The challenge sent back is the one in the outcome, not the one from the form, and ret 8
        // tells this 403 from login's 7.
        return jsonAnswer(403, JsonObject()
                                   .set("ret", 8)
                                   .set("msg", "wrong verification code")
                                   .set("challenge", outcome.challenge));
    // Listed rather than left to a default, so that a compiler can warn when a new kind has no
    // case.
    case LoginGuard::Outcome::Unknown:
        break;
    }
    return refusal(400, 1, "unknown or expired challenge");
}

HttpResponse HttpService::upload(const HttpRequest& req)
{
    const auto session = _accounts.session(bearer(req), _clock());
    if (!session)
        return refusal(401, 1, "no session");
    // The picture is the body itself, whatever its type says, or the form part "picture".
    std::string data;
    if (isMultipart(req.contentType)) {
        const auto fields = formFields(req.contentType, req.body);
        if (!fields)
            return refusal(400, 1, "malformed form");
        if (const auto it = fields->find("picture"); it != fields->end())
            data = it->second;
    } else {
        data = req.body;
    }
    // Covers both an empty body and a form without a "picture" part.
    if (data.empty())
        return refusal(400, 2, "no picture");
    // The listener's cap leaves room for form framing, so a bare body can be up to 16384 bytes
    // over the picture limit and still arrive here. This test holds the limit itself.
    if (data.size() > static_cast<size_t>(_config.uploadMaxBytes))
        return refusal(413, 3, "picture too large");
    const PictureKind kind = checkPicture(data);
    if (kind == PictureKind::None)
        return refusal(415, 4, "not a whole PNG or JPEG picture");
    // Asked only after the picture has passed the checks above, so a refused one does not count
    // against the limit. The key is the account number, so all sessions of an account share one
    // allowance.
    if (!_uploads.allow(std::to_string(session->account), _clock())) {
        logLine("http: upload limit of " + std::to_string(_config.uploadsPerMinute) + " a minute reached by account " +
                std::to_string(session->account));
        return refusal(429, 6, "too many uploads, try again later");
    }
    // The name is ours; nothing the client sent becomes part of a path.
    const std::string name = AccountService::newToken().substr(0, 32);
    // The name must be 32 lowercase hex digits, or the /pictures route will not match it. The
    // ending is ".png" for a JPEG too, and a name already in use fails here and gives a 500.
    if (!writePrivateFile(_picturesDir + "/" + name + ".png", data))
        return refusal(500, 5, "cannot store the picture");
    logLine("http: account " + std::to_string(session->account) + " uploaded a picture of " +
            std::to_string(data.size()) + " bytes");
    return jsonAnswer(200, JsonObject().set("ret", 0).set("url", _config.baseUrl + "/pictures/" + name));
}

void HttpService::routes()
{
    const auto add = [this](const char* method, const char* pattern,
                            std::function<HttpResponse(const HttpRequest&, const Matches&)> handle) {
        // Each pattern is compiled once, here; a malformed one throws std::regex_error out of the
        // constructor. Routes are tried in the order they are added.
        _routes.push_back(Route{method, std::regex(pattern), std::move(handle)});
    };

    add("POST", "/account/login", [this](const HttpRequest& req, const Matches&) { return login(req); });

    // The picture of a challenge's code; each fetch draws a new code, which replaces the last.
    add("GET", R"(/account/verify-code/([0-9a-f]{32}))", [this](const HttpRequest&, const Matches& m) {
        const auto png = _guard.picture(m[1], _clock());
        if (!png)
            return refusal(404, 404, "no such challenge");
        HttpResponse res;
        res.contentType = "image/png";
        res.body = *png;
        return res;
    });

    add("POST", "/account/verify", [this](const HttpRequest& req, const Matches&) { return verify(req); });

    add("POST", "/account/logout", [this](const HttpRequest& req, const Matches&) {
        const std::string token = bearer(req);
        // Only a missing token is refused. What logout makes of the token is not looked at, so any
        // other is answered with ret 0.
        if (token.empty())
            return refusal(401, 1, "no session");
        _accounts.logout(token);
        return ok();
    });

    // The escaped dot matches only a dot; a bare one would also accept "checkTailInfoXphp".
    add("GET", "/cgi/checkTailInfo\\.php", [this](const HttpRequest&, const Matches&) {
        return jsonAnswer(200, JsonObject().set("ret", 0).set("hasTail", _config.hasTail));
    });

    add("GET", "/cgi/updateInfo", [this](const HttpRequest&, const Matches&) {
        // With nothing configured to say, "no update" still tells the player so.
        const bool upToDate = _config.updateCode == 0 && _config.updateText.empty();
        // The default text appears only when the code is 0 and no text is set; a code of 1 with an
        // empty text is sent with the text empty.
        return jsonAnswer(200, JsonObject()
                                   .set("ret", 0)
                                   .set("code", _config.updateCode)
                                   .set("text", upToDate ? std::string("当前已是最新版本") : _config.updateText)
                                   .set("url", _config.updateUrl)
                                   .set("status", _config.updateStatus));
    });

    add("GET", "/cgi/announcement", [this](const HttpRequest&, const Matches&) {
        return jsonAnswer(200, JsonObject().set("ret", 0).set("flag", _config.noticeFlag).set("text", _config.noticeText));
    });

    // The group takes slashes as well, so the name may reach into subdirectories or hold ".."
    // parts; fileInside rules on it.
    add("GET", "/lists/(.+)",
        [this](const HttpRequest&, const Matches& m) { return serveFile(_content->listsDir(), m[1]); });

    add("GET", "/content/(.+)",
        [this](const HttpRequest&, const Matches& m) { return serveFile(_content->servedDir(), m[1]); });

    // Avatar pictures under "/<account>/<account>/<size code>" of the avatar hosts, which may
    // all be this server's "/avatar".
    add("GET", R"(/avatar/(\d{1,12})/(\d{1,12})/(100|50|30))", [this](const HttpRequest&, const Matches& m) {
        int64_t account = 0;
        // The two numbers are compared as text: /avatar/7/07/50 is refused, while /avatar/07/07/50
        // passes and looks up account 7. parseNumber must come before findAccount because it fills
        // in account.
        if (m[1] != m[2] || !parseNumber(m[1], account) || !_storage.findAccount(account))
            return refusal(404, 404, "not found");
        HttpResponse res;
        res.contentType = "image/png";
        // The pattern lets only 100, 50 or 30 through, so stoi cannot fail.
        res.body = avatarPng(std::stoi(m[3]), static_cast<uint64_t>(account));
        return res;
    });

    // Uploaded pictures: the address handed out has no extension; the client appends ".png".
    // Each is served as what it was checked to be, and only while it still checks.
    add("GET", R"(/pictures/([0-9a-f]{32})\.png)", [this](const HttpRequest&, const Matches& m) {
        const auto file = fileInside(_picturesDir, std::string(m[1]) + ".png");
        if (!file)
            return refusal(404, 404, "not found");
        HttpResponse res;
        res.body = readFile(*file);
        // The stored name says nothing about the format, so the content type has to come from the
        // bytes.
        const PictureKind kind = checkPicture(res.body);
        if (kind == PictureKind::None)
            return refusal(404, 404, "not found");
        res.contentType = pictureContentType(kind);
        return res;
    });

    // The player's web page: no script, pictures only from this server.
    add("GET", R"(/p/(\d{1,12}))", [this](const HttpRequest&, const Matches& m) {
        int64_t account = 0;
        // parseNumber fills in account before playerPage reads it. A number that does not parse
        // and an account without a page both end in the 404.
        const auto page = parseNumber(m[1], account) ? playerPage(_storage, _config, account) : std::nullopt;
        if (!page)
            return refusal(404, 404, "not found");
        HttpResponse res;
        res.contentType = "text/html; charset=utf-8";
        res.body = *page;
        // With 'none' as the default, scripts, frames and the like are blocked. Styles load only
        // from this server as files, so an inline style in the page would be ignored.
        res.headers = {{"Content-Security-Policy", "default-src 'none'; img-src 'self'; style-src 'self'"},
                       {"X-Content-Type-Options", "nosniff"}};
        return res;
    });
    // The player route above takes digits only, so it cannot catch this path or the room
    // picture's.
    add("GET", "/p/style\\.css", [](const HttpRequest&, const Matches&) {
        HttpResponse res;
        res.contentType = "text/css; charset=utf-8";
        res.body = playerPageStyle();
        res.headers = {{"X-Content-Type-Options", "nosniff"}};
        return res;
    });
    // The drawn stand-in of a room picture not uploaded yet.
    add("GET", "/p/room\\.png", [](const HttpRequest&, const Matches&) {
        HttpResponse res;
        res.contentType = "image/png";
        res.body = avatarPng(100, 7);
        return res;
    });

    add("POST", "/cgi/upload", [this](const HttpRequest& req, const Matches&) { return upload(req); });

    add("POST", "/cgi/post", [this](const HttpRequest& req, const Matches&) {
        const auto session = _accounts.session(bearer(req), _clock());
        if (!session)
            return refusal(401, 1, "no session");
        const auto fields = formFields(req.contentType, req.body);
        if (!fields)
            return refusal(400, 1, "malformed form");
        // An absent field counts as empty text; neither field is required.
        const std::string text = fields->count("text") ? fields->at("text") : std::string();
        const std::string picture = fields->count("picture") ? fields->at("picture") : std::string();
        // The limits are in bytes: at three UTF-8 bytes for a common Chinese character, 4096 holds
        // 1365 of them.
        if (text.size() > kMaxPostText || picture.size() > 512)
            return refusal(413, 3, "post too long");
        const std::string account = std::to_string(session->account);
        const auto closed = splitList(_config.postClosedAccounts);
        // Accounts are compared as decimal text, so a list entry with leading zeros would not
        // match.
        if (std::find(closed.begin(), closed.end(), account) != closed.end()) {
            logLine("http: post refused for account " + account + ": no social page opened");
            return refusal(403, -5000, "the social page of this account is not opened");
        }
        if (refusedWordIn(text, splitList(_config.postRefusedWords))) {
            logLine("http: post refused for account " + account + ": a refused word");
            // This refusal and the one above are both 403; the client tells them apart by ret,
            // -211 here and -5000 there.
            return refusal(403, -211, "the text holds a refused word");
        }
        _storage.transaction([&] { _storage.addPost(session->account, text, picture, _clock()); });
        return ok();
    });

    add("POST", "/cgi/feedback", [this](const HttpRequest& req, const Matches&) {
        const auto session = _accounts.session(bearer(req), _clock());
        if (!session)
            return refusal(401, 1, "no session");
        const auto fields = formFields(req.contentType, req.body);
        if (!fields)
            return refusal(400, 1, "malformed form");
        const std::string text1 = fields->count("text1") ? fields->at("text1") : std::string();
        const std::string text2 = fields->count("text2") ? fields->at("text2") : std::string();
        // Each text has its own limit, so one feedback may hold 8192 bytes in all.
        if (text1.size() > kMaxFeedback || text2.size() > kMaxFeedback)
            return refusal(413, 3, "feedback too long");
        // Stored as it came, so nothing broken is stored: the game sends it cleaned.
        if (!isCleanMultilineText(text1) || !isCleanMultilineText(text2)) {
            // The log names the account and the reason but leaves out the text, whose raw bytes
            // could break the line.
            logLine("http: feedback refused for account " + std::to_string(session->account) +
                    ": not clean UTF-8 text");
            return refusal(400, 1, "feedback must be UTF-8 text without control characters");
        }
        // Reached only when both texts have passed, so the two are stored together or not at all.
        _storage.transaction([&] { _storage.addFeedback(session->account, text1, text2, _clock()); });
        return ok();
    });
}

} // namespace server
