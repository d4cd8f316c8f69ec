// The HTTP transport against a running server: one listener per port, kept-alive connections,
// JSON refusals for everything it cannot serve, slow and crowding clients.
#include "ServerTestSupport.h"

#include <rapidjson/document.h>

#include <sys/wait.h>

#include <cstdio>

using namespace server;
using namespace server::test;

namespace {

// One connection written to and read from by hand, so requests reach the server byte for byte.
class RawHttp {
public:
    explicit RawHttp(int port) : _socket(_io)
    {
        _socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)));
    }
    void send(const std::string& bytes) { asio::write(_socket, asio::buffer(bytes)); }

    struct Answer {
        int status = -1;
        std::string head;
        std::string body;
    };
    // The next response (by its Content-Length), or status −1 when the connection ended first.
    Answer receive()
    {
        Answer answer;
        boost::system::error_code ec;
        const size_t headEnd = asio::read_until(_socket, _buffer, "\r\n\r\n", ec);
        if (ec)
            return answer;
        std::string all(asio::buffers_begin(_buffer.data()), asio::buffers_end(_buffer.data()));
        answer.head = all.substr(0, headEnd);
        _buffer.consume(headEnd);
        size_t length = 0;
        const auto at = lowered(answer.head).find("content-length: ");
        if (at != std::string::npos)
            length = std::stoul(answer.head.substr(at + 16));
        if (_buffer.size() < length)
            asio::read(_socket, _buffer, asio::transfer_exactly(length - _buffer.size()), ec);
        if (ec)
            return answer;
        std::string rest(asio::buffers_begin(_buffer.data()), asio::buffers_end(_buffer.data()));
        answer.body = rest.substr(0, length);
        _buffer.consume(length);
        answer.status = std::stoi(answer.head.substr(9, 3));
        return answer;
    }
    // True once the server has closed the connection (blocks until it does).
    bool closedByServer()
    {
        boost::system::error_code ec;
        char byte;
        while (!ec)
            _socket.read_some(asio::buffer(&byte, 1), ec);
        return ec == asio::error::eof || ec == asio::error::connection_reset;
    }

    // Says it is done and waits until the server has let the connection go, so the next
    // connection of this address finds its place free.
    bool hangUp()
    {
        boost::system::error_code ec;
        _socket.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
        return closedByServer();
    }

    static std::string lowered(std::string text)
    {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

private:
    asio::io_context _io;
    asio::ip::tcp::socket _socket;
    asio::streambuf _buffer;
};

std::string get(const std::string& path, const std::string& extra = "")
{
    return "GET " + path + " HTTP/1.1\r\nHost: t\r\n" + extra + "\r\n";
}

class HttpTransportTest : public ServerFixture {
protected:
    void configure(ServerConfig& c) override
    {
        c.httpConnectionsPerAddress = 4;
        c.httpReadSeconds = 1;
    }
};

TEST_F(HttpTransportTest, ASecondServerOnABoundPortRefusesToStart)
{
    for (const bool httpTaken : {true, false}) {
        ServerConfig c = config;
        c.dataDir = _temp / (httpTaken ? "second-http" : "second-game");
        c.httpPort = httpTaken ? app->httpPort() : 0;
        c.gamePort = httpTaken ? 0 : app->gamePort();
        ServerOptions options;
        options.cheapHashing = true;
        EXPECT_THROW(ServerApp(c, options), std::runtime_error) << (httpTaken ? "HTTP port" : "game port");
    }
    // The program itself: a non-zero exit and one line saying why.
    const std::string command = std::string(LUMICOT_BINARY_DIR) + "/bin/lumicot-server --data-dir " +
                                (_temp / "third") + " --demo-password x --game-port 0 --http-port " +
                                std::to_string(app->httpPort()) + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << output;
    EXPECT_NE(output.find("cannot listen on the HTTP port 127.0.0.1:" + std::to_string(app->httpPort())),
              std::string::npos)
        << output;
    // The one existing server still answers.
    RawHttp http(app->httpPort());
    http.send(get("/cgi/checkTailInfo.php"));
    EXPECT_EQ(http.receive().status, 200);
}

TEST_F(HttpTransportTest, OneConnectionCarriesManyRequests)
{
    RawHttp http(app->httpPort());
    for (int i = 0; i < 40; ++i) {
        http.send(get("/cgi/announcement"));
        const auto answer = http.receive();
        ASSERT_EQ(answer.status, 200) << "request " << i;
        EXPECT_EQ(RawHttp::lowered(answer.head).find("connection: close"), std::string::npos) << "request " << i;
    }
    // Pipelined requests are answered in order on the same connection.
    http.send(get("/cgi/announcement") + get("/cgi/checkTailInfo.php"));
    EXPECT_NE(http.receive().body.find("flag"), std::string::npos);
    EXPECT_NE(http.receive().body.find("hasTail"), std::string::npos);
}

TEST_F(HttpTransportTest, EveryRefusalIsJsonWithItsStatus)
{
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const std::string bigLength = std::to_string(config.uploadMaxBytes + 64 * 1024);
    const std::vector<Case> cases = {
        {"POST without a body length", "POST /account/login HTTP/1.1\r\nHost: t\r\n\r\n", 400},
        {"a body above the cap", "POST /cgi/upload HTTP/1.1\r\nHost: t\r\nContent-Length: " + bigLength + "\r\n\r\n", 413},
        {"a form above the cap",
         "POST /account/login HTTP/1.1\r\nHost: t\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: " + bigLength + "\r\n\r\n",
         413},
        {"an unknown path", get("/no/such/thing"), 404},
        {"GET on the login address", get("/account/login"), 405},
        {"POST on an information address", "POST /cgi/updateInfo HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n\r\n", 405},
        {"a malformed request line", "BLAH\r\n\r\n", 400},
        {"a malformed escape", get("/content/%zz"), 400},
        {"a malformed form", "POST /account/login HTTP/1.1\r\nHost: t\r\nContent-Type: multipart/form-data; "
                             "boundary=x\r\nContent-Length: 5\r\n\r\nhello", 400},
    };
    for (const auto& c : cases) {
        RawHttp http(app->httpPort());
        http.send(c.request);
        const auto answer = http.receive();
        EXPECT_EQ(answer.status, c.status) << c.what;
        EXPECT_NE(RawHttp::lowered(answer.head).find("content-type: application/json"), std::string::npos) << c.what;
        rapidjson::Document json;
        json.Parse(answer.body.c_str());
        ASSERT_FALSE(json.HasParseError()) << c.what << ": " << answer.body;
        EXPECT_TRUE(json.IsObject() && json.HasMember("ret") && json["ret"].IsInt() && json["ret"].GetInt() != 0 &&
                    json.HasMember("msg") && json["msg"].IsString())
            << c.what << ": " << answer.body;
        if (c.status == 405) {
            EXPECT_NE(RawHttp::lowered(answer.head).find("allow: "), std::string::npos) << c.what;
        }
        EXPECT_TRUE(http.hangUp()) << c.what;
    }
}

TEST_F(HttpTransportTest, ASlowRequestIsCutOffAndBlocksNobody)
{
    // More slow clients than the old pool had threads, each with half a request line.
    std::vector<std::unique_ptr<RawHttp>> slow;
    for (int i = 0; i < 3; ++i) {
        slow.push_back(std::make_unique<RawHttp>(app->httpPort()));
        slow.back()->send("GET /cgi/announ");
    }
    // A login goes through while they hang, on a connection of its own.
    RawHttp login(app->httpPort());
    const std::string form = "account=10001&password=" + std::string(kDemoPassword);
    login.send("POST /account/login HTTP/1.1\r\nHost: t\r\nContent-Type: application/x-www-form-urlencoded\r\n"
               "Content-Length: " + std::to_string(form.size()) + "\r\n\r\n" + form);
    EXPECT_EQ(login.receive().status, 200);
    // And the slow ones are closed by the server's read limit, not left open for ever.
    for (auto& s : slow)
        EXPECT_TRUE(s->closedByServer());
}

TEST_F(HttpTransportTest, OneAddressHasOnlySoManyConnections)
{
    LogCapture log;
    std::vector<std::unique_ptr<RawHttp>> open;
    for (int i = 0; i < config.httpConnectionsPerAddress; ++i) {
        open.push_back(std::make_unique<RawHttp>(app->httpPort()));
        open.back()->send(get("/cgi/announcement"));
        ASSERT_EQ(open.back()->receive().status, 200); // admitted and kept alive
    }
    RawHttp extra(app->httpPort());
    extra.send(get("/cgi/announcement"));
    const auto refused = extra.receive();
    EXPECT_EQ(refused.status, 503);
    EXPECT_NE(refused.body.find("\"ret\":503"), std::string::npos);
    EXPECT_NE(log.all().find("connection limit of 4 reached for 127.0.0.1"), std::string::npos);
    // A place that comes free is given again.
    open.pop_back();
    bool admitted = false;
    for (int attempt = 0; attempt < 200 && !admitted; ++attempt) {
        RawHttp again(app->httpPort());
        again.send(get("/cgi/announcement"));
        admitted = again.receive().status == 200;
    }
    EXPECT_TRUE(admitted);
}

} // namespace
