// The game port against a client that sends requests but does not read the replies: the
// server stops reading it past the output cap, goes on when it drains, and ends it when it
// stays full.
#include "ServerTestSupport.h"

#include <chrono>
#include <thread>

using namespace server;
using namespace server::test;
using namespace KessaHouse;

namespace {

class GamePortLimitTest : public ServerFixture {
protected:
    void configure(ServerConfig& c) override
    {
        c.gamePendingBytes = 32 * 1024;
        c.gameStalledSeconds = stalledSeconds;
    }

    // Waits for a log line; the bound only turns a server that never writes it into a failure.
    static bool awaitLine(LogCapture& log, const std::string& text)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (log.all().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Requests for Alice's message list, each reply about 12 KB once the list is long.
    std::string listRequests(int64_t uid, int count)
    {
        for (int i = static_cast<int>(app->storage().messages(uid, 1000).size()); i < 100; ++i) {
            Message m;
            m.time = now.load() + i;
            m.text = std::string(200, 'x');
            m.fromUid = uid;
            m.type = 1;
            app->storage().addMessage(uid, m);
        }
        C2S_LoadRoleMsg list;
        list.uid = uid;
        const std::string one = envelope(EnvelopeKind::Request, requestFrameOf(C2S_LoadRoleMsg::kCommand, uid, bodyOf(list)));
        std::string all;
        for (int i = 0; i < count; ++i)
            all += one;
        return all;
    }

    int stalledSeconds = 60;
};

TEST_F(GamePortLimitTest, AClientThatDoesNotReadIsPausedAndResumesWhenItReads)
{
    LogCapture log;
    GameClient client(app->gamePort(), 4096);
    ASSERT_TRUE(client.open(tokenFor(kAlice)));
    // Far more replies than the cap and the socket buffers hold together.
    constexpr int kRequests = 1500;
    const std::string requests = listRequests(client.uid, kRequests);
    std::thread sender([&] { client.sendRaw(requests); });
    ASSERT_TRUE(awaitLine(log, "game connection paused"));
    // Reading now gets every reply, in order, and the sender's requests all get through.
    int replies = 0;
    while (replies < kRequests) {
        auto reply = client.receive();
        ASSERT_TRUE(reply) << "after " << replies << " replies";
        ASSERT_EQ(reply->first, EnvelopeKind::Reply);
        ASSERT_EQ(wordAt(reply->second, 8), static_cast<uint32_t>(S2C_LoadRoleMsg::kCommand));
        ++replies;
    }
    sender.join();
    EXPECT_EQ(replies, kRequests);
    EXPECT_EQ(log.all().find("replies unread for"), std::string::npos);
}

class StalledClientTest : public GamePortLimitTest {
protected:
    void configure(ServerConfig& c) override
    {
        stalledSeconds = 1;
        GamePortLimitTest::configure(c);
    }
};

TEST_F(StalledClientTest, AClientThatStaysFullIsClosed)
{
    LogCapture log;
    GameClient client(app->gamePort(), 4096);
    ASSERT_TRUE(client.open(tokenFor(kAlice)));
    const std::string requests = listRequests(client.uid, 1500);
    std::thread sender([&] {
        try {
            client.sendRaw(requests);
        } catch (const std::exception&) {
            // The server closing the connection ends the sending too.
        }
    });
    ASSERT_TRUE(awaitLine(log, "replies unread for 1 s"));
    // What was sent before the end can still be read; then the connection is gone.
    while (client.receive()) {
    }
    sender.join();
    // The server itself goes on serving.
    GameClient next(app->gamePort());
    EXPECT_TRUE(next.open(tokenFor(kBob)));
}

} // namespace
