// The HTTP side of the server.
#include "server/HttpService.h"

#include "server/PngPicture.h"
#include "server/ServerLog.h"
#include "server/StaticFiles.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace server {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxPostText = 4096;
constexpr size_t kMaxFeedback = 4096;

// A small JSON object writer for the answers.
class Json {
public:
    Json() { _w.StartObject(); }
    Json& set(const char* key, int64_t value)
    {
        _w.Key(key);
        _w.Int64(value);
        return *this;
    }
    Json& set(const char* key, const std::string& value)
    {
        _w.Key(key);
        _w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
        return *this;
    }
    std::string str()
    {
        _w.EndObject();
        return std::string(_buffer.GetString(), _buffer.GetSize());
    }

private:
    rapidjson::StringBuffer _buffer;
    rapidjson::Writer<rapidjson::StringBuffer> _w{_buffer};
};

void answer(httplib::Response& res, int status, Json& json)
{
    res.status = status;
    res.set_content(json.str(), "application/json");
}

void refuse(httplib::Response& res, int status, int ret, const std::string& message)
{
    Json json;
    json.set("ret", ret).set("msg", message);
    answer(res, status, json);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool parseNumber(const std::string& text, int64_t& out)
{
    if (text.empty() || text.size() > 18)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    out = std::stoll(text);
    return true;
}

// The bearer token of a request, empty without one.
std::string bearer(const httplib::Request& req)
{
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    return header.rfind(prefix, 0) == 0 ? header.substr(prefix.size()) : std::string();
}

std::string field(const httplib::Request& req, const char* name)
{
    if (req.has_param(name))
        return req.get_param_value(name);
    if (req.has_file(name))
        return req.get_file_value(name).content;
    return {};
}

void serveFile(const std::string& root, const std::string& relative, httplib::Response& res)
{
    const auto file = fileInside(root, relative);
    if (!file) {
        refuse(res, 404, 404, "not found");
        return;
    }
    res.set_content(readFile(*file), contentTypeOf(*file));
}

} // namespace

HttpService::HttpService(const ServerConfig& config, Storage& storage, AccountService& accounts,
                         std::function<int64_t()> clock)
    : _config(config), _storage(storage), _accounts(accounts), _clock(std::move(clock)),
      _picturesDir(config.dataDir + "/pictures"), _http(std::make_unique<httplib::Server>())
{
    std::error_code ec;
    fs::create_directories(_picturesDir, ec);
    const int threads = config.threads;
    // Small answers on a kept-alive connection would otherwise wait for the delayed ACK.
    _http->set_tcp_nodelay(true);
    _http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    // Bodies above the upload cap (plus room for a form's framing) are refused before reading.
    _http->set_payload_max_length(static_cast<size_t>(config.uploadMaxBytes) + 16 * 1024);
    // A handler that throws (a storage failure) answers 500 without telling why.
    _http->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            logLine(std::string("http: request failed: ") + e.what());
        } catch (...) {
            logLine("http: request failed");
        }
        refuse(res, 500, 5, "server error");
    });
    // The path only: no query, no header, no body reaches the log.
    _http->set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::string path = req.path.substr(0, 256);
        for (char& c : path)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = '?'; // a decoded path must not forge or break log lines
        logLine("http " + req.method + " " + path + " status=" + std::to_string(res.status) +
                " out=" + std::to_string(res.body.size()));
    });
    routes();
}

HttpService::~HttpService() { stop(); }

int HttpService::bind(const std::string& address, int port)
{
    if (port == 0)
        return _http->bind_to_any_port(address);
    return _http->bind_to_port(address, port) ? port : -1;
}

bool HttpService::serve() { return _content && _http->listen_after_bind(); }

bool HttpService::running() const { return _http && _http->is_running(); }

void HttpService::stop()
{
    if (_http)
        _http->stop();
}

void HttpService::routes()
{
    auto& http = *_http;

    http.Post("/account/login", [this](const httplib::Request& req, httplib::Response& res) {
        int64_t number = 0;
        if (!parseNumber(field(req, "account"), number))
            return refuse(res, 400, 1, "account number required");
        const std::string password = field(req, "password");
        if (password.size() > 1024)
            return refuse(res, 400, 1, "password too long");
        std::optional<LoginResult> login;
        try {
            login = _accounts.login(number, password, _clock());
        } catch (const std::exception& e) {
            logLine(std::string("http: login failed: ") + e.what());
            return refuse(res, 500, 5, "server error");
        }
        if (!login)
            return refuse(res, 401, 1, "wrong account or password");
        Json json;
        json.set("ret", 0)
            .set("token", login->token)
            .set("expires", login->expires)
            .set("account", login->account.number)
            .set("name", login->account.name);
        answer(res, 200, json);
    });

    http.Post("/account/logout", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string token = bearer(req);
        if (token.empty())
            return refuse(res, 401, 1, "no session");
        _accounts.logout(token);
        Json json;
        json.set("ret", 0);
        answer(res, 200, json);
    });

    http.Get("/cgi/checkTailInfo.php", [this](const httplib::Request&, httplib::Response& res) {
        Json json;
        json.set("ret", 0).set("hasTail", _config.hasTail);
        answer(res, 200, json);
    });

    http.Get("/cgi/updateInfo", [this](const httplib::Request&, httplib::Response& res) {
        Json json;
        json.set("ret", 0)
            .set("code", _config.updateCode)
            .set("text", _config.updateText)
            .set("url", _config.updateUrl)
            .set("status", _config.updateStatus);
        answer(res, 200, json);
    });

    http.Get("/cgi/announcement", [this](const httplib::Request&, httplib::Response& res) {
        Json json;
        json.set("ret", 0).set("flag", _config.noticeFlag).set("text", _config.noticeText);
        answer(res, 200, json);
    });

    http.Get(R"(/lists/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        serveFile(_content->listsDir(), req.matches[1], res);
    });

    http.Get(R"(/content/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        serveFile(_content->servedDir(), req.matches[1], res);
    });

    // Avatar pictures under "/<account>/<account>/<size code>" of the avatar hosts, which may
    // all be this server's "/avatar".
    http.Get(R"(/avatar/(\d{1,12})/(\d{1,12})/(100|50|30))",
             [this](const httplib::Request& req, httplib::Response& res) {
                 int64_t account = 0;
                 if (req.matches[1] != req.matches[2] || !parseNumber(req.matches[1], account) ||
                     !_storage.findAccount(account))
                     return refuse(res, 404, 404, "not found");
                 res.set_content(avatarPng(std::stoi(req.matches[3]), static_cast<uint64_t>(account)), "image/png");
             });

    // Uploaded pictures: the address handed out has no extension; the client appends ".png".
    http.Get(R"(/pictures/([0-9a-f]{32})\.png)", [this](const httplib::Request& req, httplib::Response& res) {
        const auto file = fileInside(_picturesDir, std::string(req.matches[1]) + ".png");
        if (!file)
            return refuse(res, 404, 404, "not found");
        const std::string data = readFile(*file);
        res.set_content(data, isJpeg(data) ? "image/jpeg" : "image/png");
    });

    http.Post("/cgi/upload", [this](const httplib::Request& req, httplib::Response& res) {
        const auto session = _accounts.session(bearer(req), _clock());
        if (!session)
            return refuse(res, 401, 1, "no session");
        // The picture is the body itself, or the form part "picture".
        const std::string data = req.has_file("picture") ? req.get_file_value("picture").content : req.body;
        if (data.empty())
            return refuse(res, 400, 2, "no picture");
        if (data.size() > static_cast<size_t>(_config.uploadMaxBytes))
            return refuse(res, 413, 3, "picture too large");
        if (!isPng(data) && !isJpeg(data))
            return refuse(res, 415, 4, "not a PNG or JPEG picture");
        // The name is ours; nothing the client sent becomes part of a path.
        const std::string name = AccountService::newToken().substr(0, 32);
        const std::string path = _picturesDir + "/" + name + ".png";
        {
            std::ofstream out(path, std::ios::binary);
            out.write(data.data(), static_cast<std::streamsize>(data.size()));
            if (!out)
                return refuse(res, 500, 5, "cannot store the picture");
        }
        logLine("http: account " + std::to_string(session->account) + " uploaded a picture of " +
                std::to_string(data.size()) + " bytes");
        Json json;
        json.set("ret", 0).set("url", _config.baseUrl + "/pictures/" + name);
        answer(res, 200, json);
    });

    http.Post("/cgi/post", [this](const httplib::Request& req, httplib::Response& res) {
        const auto session = _accounts.session(bearer(req), _clock());
        if (!session)
            return refuse(res, 401, 1, "no session");
        const std::string text = field(req, "text");
        const std::string picture = field(req, "picture");
        if (text.size() > kMaxPostText || picture.size() > 512)
            return refuse(res, 413, 3, "post too long");
        try {
            _storage.transaction([&] { _storage.addPost(session->account, text, picture, _clock()); });
        } catch (const std::exception& e) {
            logLine(std::string("http: post not stored: ") + e.what());
            return refuse(res, 500, 5, "server error");
        }
        Json json;
        json.set("ret", 0);
        answer(res, 200, json);
    });

    http.Post("/cgi/feedback", [this](const httplib::Request& req, httplib::Response& res) {
        const auto session = _accounts.session(bearer(req), _clock());
        if (!session)
            return refuse(res, 401, 1, "no session");
        const std::string text1 = field(req, "text1");
        const std::string text2 = field(req, "text2");
        if (text1.size() > kMaxFeedback || text2.size() > kMaxFeedback)
            return refuse(res, 413, 3, "feedback too long");
        try {
            _storage.transaction([&] { _storage.addFeedback(session->account, text1, text2, _clock()); });
        } catch (const std::exception& e) {
            logLine(std::string("http: feedback not stored: ") + e.what());
            return refuse(res, 500, 5, "server error");
        }
        Json json;
        json.set("ret", 0);
        answer(res, 200, json);
    });
}

} // namespace server
