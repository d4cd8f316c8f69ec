// A server on loopback with a private data directory, a settable clock and a fixed draw, and
// helpers that build request frames and decode replies with the protocol codec.
#pragma once

#include "game/protocol/messages/KessaHousePack.h"
#include "server/HostWire.h"
#include "server/ServerApp.h"
#include "server/PngPicture.h"
#include "server/ServerLog.h"
#include "tests/support/TempDirectory.h"

#include <boost/asio.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace server::test {

namespace asio = boost::asio;

// Runs a ServerApp inside the test process and reaches it in two ways: ServerFixture hands request
// frames straight to the game service, while GameClient sends the same frames in envelopes over a
// loopback socket. Both build requests with requestFrameOf and bodyOf and check answers in
// replyOf, so a change of frame layout is made there once. The fixture's atomic clock and draw
// feed the running server, which lets a test move time or pick a random result between two
// requests.
inline constexpr const char* kDemoPassword = "test-demo-password";
// Seeded players: 10001..10005 have roles (users 2..6), 10006 has none.
inline constexpr int64_t kAlice = 10001;
inline constexpr int64_t kBob = 10002;
inline constexpr int64_t kNewcomer = 10006;

// Appends four bytes, the most significant first: 0x01020304 becomes 01 02 03 04.
inline void putWord(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(v >> shift));
}

// Reads what putWord writes. The caller makes sure that four bytes exist from `at` on, as no bound
// is checked here.
inline uint32_t wordAt(const std::string& s, size_t at)
{
    // Read as unsigned bytes, since a plain char of 0xFF may be negative and would spread its sign
    // over the higher bits.
    const auto* b = reinterpret_cast<const uint8_t*>(s.data() + at);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// The header is six words, 24 bytes: the length of the whole frame, two fixed words, the command,
// then the high and low half of uid. A body of 10 bytes therefore gives a first word of 34.
inline std::string requestFrameOf(int32_t command, int64_t uid, const std::string& body)
{
    std::string frame;
    putWord(frame, static_cast<uint32_t>(24 + body.size()));
    putWord(frame, 23456);
    putWord(frame, 12345);
    putWord(frame, static_cast<uint32_t>(command));
    // Going through uint64_t keeps the bits of a negative uid: -1 is sent as two words of
    // 0xFFFFFFFF, and 2 as 0 and 2.
    putWord(frame, static_cast<uint32_t>(static_cast<uint64_t>(uid) >> 32));
    putWord(frame, static_cast<uint32_t>(uid));
    return frame + body;
}

template <typename Request>
std::string bodyOf(const Request& request)
{
    std::string body(8192, '\0');
    // Goes in as the room available and comes back as the length used, to which the body is then
    // cut.
    uint32_t len = static_cast<uint32_t>(body.size());
    EXPECT_EQ(KessaHouse::pack(request, body.data(), len), 0);
    body.resize(len);
    return body;
}

// Decodes a reply frame of 12 header bytes and a body. The checks are EXPECTs, so a bad frame
// marks the test as failed and the function still returns a Reply.
template <typename Reply>
Reply replyOf(const std::string& frame)
{
    Reply reply;
    EXPECT_GE(frame.size(), 12u);
    // EXPECT_GE does not stop the function. Without this return the word at offset 8 would be read
    // past the end and size() - 12 would wrap to a huge number.
    if (frame.size() < 12)
        return reply;
    EXPECT_EQ(static_cast<int32_t>(wordAt(frame, 8)), Reply::kCommand);
    EXPECT_EQ(wordAt(frame, 0), frame.size());
    EXPECT_LE(frame.size() - 12, 12288u);
    uint32_t len = static_cast<uint32_t>(frame.size() - 12);
    EXPECT_EQ(KessaHouse::unpack(frame.data() + 12, len, reply), 0) << Reply::kName;
    return reply;
}

// Collects the server's log lines so tests can look at them.
class LogCapture {
public:
    LogCapture()
    {
        // The sink holds a pointer to this object, so the capture has to be alive for as long as
        // the sink is set. The destructor takes the sink out before the members go.
        setLogSink([this](const std::string& line) {
            std::lock_guard lock(_mutex);
            _lines.push_back(line);
        });
    }
    ~LogCapture() { setLogSink({}); }
    std::string all()
    {
        // Server threads may log while the test is reading, so the lines are copied out under the
        // lock the sink takes.
        std::lock_guard lock(_mutex);
        std::string text;
        for (const auto& l : _lines)
            text += l + "\n";
        return text;
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _lines;
};

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A data directory the server creates itself, as on a first start.
        config.dataDir = _temp / "data";
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        config.gamePort = 0;
        config.httpPort = 0;
        config.demoPassword = kDemoPassword;
        config.uploadMaxBytes = 64 * 1024;
        // Runs after the defaults above, so a test can override them, and before complete(), which
        // then works on the final settings.
        configure(config);
        config.complete();
        ServerOptions options;
        options.cheapHashing = true;
        options.clock = [this] { return now.load(); };
        // The draw is reduced to 0..n-1: draw 7 with n 5 gives 2. For n of 1 or less the answer is
        // 0, which also avoids a division by zero. Keep draw at 0 or above, as a negative one
        // would give a negative result.
        options.random = [this](int n) { return n <= 1 ? 0 : draw.load() % n; };
        app = std::make_unique<ServerApp>(config, options);
        config = app->config(); // with the addresses of the ports actually bound
        app->start();
    }

    void TearDown() override
    {
        // The server's clock and draw callbacks read `now` and `draw`, which are declared after
        // `app` and so would be destroyed before it. Stopping the server here keeps them valid for
        // its whole life.
        app.reset();
    }

    // Settings of a test, before the server starts.
    virtual void configure(ServerConfig&) {}

    // Logs in at the fixture's clock, so the token's age is counted from `now` and not from real
    // time.
    std::string tokenFor(int64_t account)
    {
        auto login = app->accounts().login(account, kDemoPassword, now.load());
        EXPECT_TRUE(login.has_value());
        return login ? login->token : std::string();
    }

    // The account must exist, because the result of the lookup is dereferenced unchecked.
    int64_t uidOf(int64_t account) { return app->storage().findAccount(account)->uid; }

    // A request handled in-process for a session of account, as the game port would.
    template <typename Request>
    std::optional<std::string> call(GameSession& session, const Request& request, int64_t headerUid = -1)
    {
        const std::string frame = requestFrameOf(Request::kCommand, headerUid, bodyOf(request));
        return app->game().handleFrame(session, frame.data(), static_cast<uint32_t>(frame.size()));
    }

    // Sends the request with a header uid of -1 and expects an answer. When none comes, the test
    // is marked as failed and a default Reply is returned, so the caller's later checks still run.
    template <typename Reply, typename Request>
    Reply ask(GameSession& session, const Request& request)
    {
        auto frame = call(session, request);
        EXPECT_TRUE(frame.has_value()) << Request::kName;
        return frame ? replyOf<Reply>(*frame) : Reply{};
    }

    GameSession sessionOf(int64_t account) { return GameSession{account, uidOf(account)}; }

    testing_support::TempDirectory _temp; // outlives the server
    ServerConfig config;
    std::unique_ptr<ServerApp> app;
    std::atomic<int64_t> now{1'800'000'000};
    std::atomic<int> draw{0};
};

// A small blocking client of the game port.
class GameClient {
public:
    // A receive buffer size other than 0 is set before connecting (a client slow to take replies).
    explicit GameClient(int port, int receiveBuffer = 0) : _socket(_io)
    {
        if (receiveBuffer > 0) {
            // An option can only be set on an open socket. Without this branch connect() opens the
            // socket itself.
            _socket.open(asio::ip::tcp::v4());
            _socket.set_option(asio::socket_base::receive_buffer_size(receiveBuffer));
        }
        _socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)));
    }

    void sendRaw(const std::string& bytes) { asio::write(_socket, asio::buffer(bytes)); }
    void send(EnvelopeKind kind, const std::string& payload) { sendRaw(envelope(kind, payload)); }

    // The next envelope, or nothing when the server closed the connection.
    std::optional<std::pair<EnvelopeKind, std::string>> receive()
    {
        uint8_t length[4];
        boost::system::error_code ec;
        // Returns only with all four bytes or an error, so a connection closed in the middle of
        // the length also counts as closed.
        asio::read(_socket, asio::buffer(length), ec);
        if (ec)
            return std::nullopt;
        const uint32_t n = (uint32_t(length[0]) << 24) | (uint32_t(length[1]) << 16) | (uint32_t(length[2]) << 8) | length[3];
        // The length covers the kind byte too: 5 means one byte of kind and four of payload.
        std::string body(n, '\0');
        asio::read(_socket, asio::buffer(body), ec);
        // An envelope of length 0 has no kind byte, and substr(1) on an empty string would throw.
        if (ec || n == 0)
            return std::nullopt;
        return std::make_pair(static_cast<EnvelopeKind>(static_cast<uint8_t>(body[0])), body.substr(1));
    }

    bool open(const std::string& token)
    {
        send(EnvelopeKind::Session, token);
        auto reply = receive();
        if (!reply || reply->first != EnvelopeKind::SessionOk || reply->second.size() != 16)
            return false;
        // The uid is in the last 8 of the 16 bytes, high word first: words 0 and 2 give uid 2.
        uid = static_cast<int64_t>((uint64_t(wordAt(reply->second, 8)) << 32) | wordAt(reply->second, 12));
        return true;
    }

    // Call open() first, since the header carries the uid it stored. The next envelope to arrive
    // is taken as the answer, so no earlier reply may be left unread.
    template <typename Reply, typename Request>
    Reply call(const Request& request)
    {
        send(EnvelopeKind::Request, requestFrameOf(Request::kCommand, uid, bodyOf(request)));
        auto reply = receive();
        EXPECT_TRUE(reply.has_value()) << Request::kName;
        if (!reply)
            return Reply{};
        EXPECT_EQ(reply->first, EnvelopeKind::Reply);
        return replyOf<Reply>(reply->second);
    }

    int64_t uid = -1;

private:
    asio::io_context _io;
    asio::ip::tcp::socket _socket;
};

} // namespace server::test
