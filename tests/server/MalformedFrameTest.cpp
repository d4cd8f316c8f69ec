// What the game port does with broken input: it closes the connection and sends nothing.
#include "ServerTestSupport.h"

#include <thread>

using namespace server;
using namespace server::test;

namespace {

// Each test talks to a running server through GameClient, either opening a session with a player's
// token first or writing raw envelopes straight away. A receive() that yields nothing is the
// expected outcome for bad input, while a heartbeat or a normal call shows that a connection is
// being served.
class MalformedFrameTest : public ServerFixture {};

std::string lengthPrefix(uint32_t n)
{
    std::string out;
    putWord(out, n);
    return out;
}

TEST_F(MalformedFrameTest, BrokenEnvelopesAndFramesCloseTheConnectionWithoutAReply)
{
    const std::string goodBody = bodyOf(KessaHouse::C2S_NewMsgNum{});
    // Both bad frames start as well-formed ones and differ in a single byte, so a refusal can only
    // come from that byte.
    std::string badFixed = requestFrameOf(704, 2, goodBody);
    badFixed[7] = 0x01;
    std::string badLength = requestFrameOf(704, 2, goodBody);
    badLength[3] = static_cast<char>(badLength[3] + 1);
    struct Case {
        const char* what;
        std::string bytes; // sent after a valid session
    };
    // Sizes sit just past the edges: 23 bytes against a 24-byte header, and 5121 body bytes
    // against 5120. The oversized envelope announces 1 + 24 + 5120 + 1 = 5146 bytes but only 64
    // follow, so the server cannot wait for the whole of it before refusing.
    const std::vector<Case> cases = {
        {"frame shorter than 24 bytes", envelope(EnvelopeKind::Request, requestFrameOf(704, 2, "").substr(0, 23))},
        {"frame longer than 24 + 5120", envelope(EnvelopeKind::Request, requestFrameOf(704, 2, std::string(5121, 'x')))},
        {"length word not the frame length", envelope(EnvelopeKind::Request, badLength)},
        {"fixed words wrong", envelope(EnvelopeKind::Request, badFixed)},
        {"empty envelope", lengthPrefix(0)},
        {"envelope above the limit", lengthPrefix(1 + 24 + 5120 + 1) + std::string(64, '\0')},
        {"unknown envelope kind", envelope(static_cast<EnvelopeKind>(9), "x")},
        {"a reply sent to the server", envelope(EnvelopeKind::Reply, std::string(12, '\0'))},
        {"a second session", envelope(EnvelopeKind::Session, "again")},
    };
    for (const auto& c : cases) {
        GameClient client(app->gamePort());
        // The session must open first; otherwise the silence below could come from a refused token
        // instead of the broken bytes.
        ASSERT_TRUE(client.open(tokenFor(kAlice))) << c.what;
        client.sendRaw(c.bytes);
        EXPECT_FALSE(client.receive()) << c.what;
    }
}

TEST_F(MalformedFrameTest, WithoutAValidTokenNothingIsAnswered)
{
    // The explicit count of 11 keeps the trailing zero byte, which a plain C string conversion
    // would drop.
    const std::string heartbeat = envelope(EnvelopeKind::HeartBeat, std::string("heart beat\0", 11));
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"unknown token", envelope(EnvelopeKind::Session, "0123456789abcdef")},
        {"empty token", envelope(EnvelopeKind::Session, "")},
        {"token too long", envelope(EnvelopeKind::Session, std::string(300, 'a'))},
        {"heartbeat before the session", heartbeat},
        {"request before the session",
         envelope(EnvelopeKind::Request, requestFrameOf(101, 2, bodyOf(KessaHouse::C2S_LoadRole{})))},
    };
    for (const auto& [what, bytes] : cases) {
        GameClient client(app->gamePort());
        client.sendRaw(bytes);
        // An open session would answer this heartbeat, so silence shows that the first envelope
        // did not open one.
        client.sendRaw(heartbeat);
        EXPECT_FALSE(client.receive()) << what;
    }
}

class IdleTest : public ServerFixture {
    void configure(ServerConfig& c) override { c.idleSeconds = 1; }
};

TEST_F(IdleTest, ASilentConnectionIsClosedAndAHeartbeatKeepsItOpen)
{
    GameClient silent(app->gamePort());
    ASSERT_TRUE(silent.open(tokenFor(kAlice)));
    GameClient beating(app->gamePort());
    ASSERT_TRUE(beating.open(tokenFor(kAlice)));
    // Four waits of 400 ms add up to 1.6 s, past the one-second idle limit, yet each gap between
    // heartbeats stays below it.
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        beating.send(EnvelopeKind::HeartBeat, std::string("heart beat\0", 11));
        ASSERT_TRUE(beating.receive()) << i;
    }
    EXPECT_FALSE(silent.receive());
}

TEST_F(MalformedFrameTest, TheServerKeepsServingAfterBrokenInput)
{
    for (int i = 0; i < 5; ++i) {
        GameClient bad(app->gamePort());
        bad.sendRaw(lengthPrefix(0xFFFFFFFF));
    }
    GameClient good(app->gamePort());
    ASSERT_TRUE(good.open(tokenFor(kAlice)));
    KessaHouse::C2S_NewMsgNum count;
    count.uid = good.uid;
    EXPECT_EQ(good.call<KessaHouse::S2C_NewMsgNum>(count).result, 0);
}

} // namespace
