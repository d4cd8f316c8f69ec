// The game port over real loopback TCP, with a client built on the codec.
#include "ServerTestSupport.h"

#include <thread>

using namespace server;
using namespace server::test;
using namespace KessaHouse;

namespace {

// Plays a game client against the running app: GameClient connects to its game port, opens with a
// session token and exchanges enveloped frames. Most steps use call, which pairs a typed request
// with its reply; send and receive are used apart where raw bytes, reply order or a missing reply
// matter. What the client is told is compared with the app's own storage and config, read directly
// in the same process. The concurrent test gives each thread its own connection and looks at the
// totals only after the joins.
class EndToEndTest : public ServerFixture {
protected:
    // Many notes from few writers: the note limits are not what these tests are about.
    void configure(ServerConfig& c) override
    {
        // Zero has to mean no limit: the concurrent test puts 240 notes on one board from a few
        // accounts.
        c.notesPerMinute = 0;
        c.notesPerDay = 0;
    }
};

// For requests that need only a user id; the other fields keep their defaults. The request type
// must be named at the call, as it cannot be deduced from the id.
template <typename Request>
Request withUid(int64_t uid)
{
    Request r;
    r.uid = uid;
    return r;
}

TEST_F(EndToEndTest, APlayerSessionFromLoginToBoardAndShop)
{
    GameClient client(app->gamePort());
    ASSERT_TRUE(client.open(tokenFor(kAlice)));
    EXPECT_EQ(client.uid, uidOf(kAlice));

    // Heartbeat: reply command 2000, empty body.
    client.send(EnvelopeKind::HeartBeat, std::string("heart beat\0", 11));
    auto beat = client.receive();
    ASSERT_TRUE(beat);
    EXPECT_EQ(beat->first, EnvelopeKind::Reply);
    // Twelve bytes: the length 0x0c = 12, a zero word, then the command 0x07d0 = 2000. The size is
    // passed along because a plain C string would end at the first zero byte.
    EXPECT_EQ(beat->second, std::string("\x00\x00\x00\x0c\x00\x00\x00\x00\x00\x00\x07\xd0", 12));

    C2S_LoginAndGetUid login;
    login.account = std::to_string(kAlice);
    const auto uid = client.call<S2C_LoginAndGetUid>(login);
    ASSERT_EQ(uid.result, 0);
    EXPECT_TRUE(uid.hasRole);
    const int64_t me = uid.uid;
    const int64_t bob = uidOf(kBob);

    const auto role = client.call<S2C_LoadRole>(withUid<C2S_LoadRole>(me));
    EXPECT_EQ(role.role.nickname, "小美");
    EXPECT_EQ(role.wealth.items.at(0).amount, config.startPoints);

    auto room = client.call<S2C_LoadRoleRoom>(withUid<C2S_LoadRoleRoom>(me));
    ASSERT_EQ(room.result, 0);
    ASSERT_FALSE(room.items.empty());
    C2S_UpdateRoom update;
    update.uid = me;
    update.items = room.items;
    // The sum is an int and is cast back to the 16-bit field. Without a changed item the read-back
    // below could not tell a saved room from an untouched one.
    update.items[0].x = static_cast<int16_t>(update.items[0].x + 1);
    EXPECT_EQ(client.call<S2C_UpdateRoom>(update).result, 0);
    EXPECT_EQ(client.call<S2C_LoadRoleRoom>(withUid<C2S_LoadRoleRoom>(me)).items, update.items);

    // A decoration only the served list offers is placed like a shipped one; an id of neither
    // list is refused and the room stays.
    for (const auto& [id, result] : {std::pair{100230006, 0}, std::pair{100239999, int(kResultBadRequest)}}) {
        C2S_UpdateRoom more = update;
        Protocol_FurnitureItem added = update.items.back();
        added.itemId = id;
        added.x = 18;
        added.y = 16;
        more.items.push_back(added);
        EXPECT_EQ(client.call<S2C_UpdateRoom>(more).result, result) << id;
        EXPECT_EQ(client.call<S2C_LoadRoleRoom>(withUid<C2S_LoadRoleRoom>(me)).items, result == 0 ? more.items : update.items) << id;
        // The accepted case puts the earlier room back, so the refused one is compared with the
        // same starting point.
        if (result == 0) {
            EXPECT_EQ(client.call<S2C_UpdateRoom>(update).result, 0);
        }
    }

    // A write to another player's room is refused and leaves it as it was.
    const auto bobRoom = client.call<S2C_LoadRoleRoom>(withUid<C2S_LoadRoleRoom>(bob)).items;
    // The item list stays empty, so a write that got through would clear Bob's room and show in
    // the comparison.
    C2S_UpdateRoom intrusion;
    intrusion.uid = bob;
    EXPECT_EQ(client.call<S2C_UpdateRoom>(intrusion).result, kResultForbidden);
    EXPECT_EQ(client.call<S2C_LoadRoleRoom>(withUid<C2S_LoadRoleRoom>(bob)).items, bobRoom);

    const auto friends = client.call<S2C_LoadFriendList>(withUid<C2S_LoadFriendList>(me));
    EXPECT_EQ(friends.result, 0);
    EXPECT_EQ(friends.friends.size(), 4u);
    const auto friendRole = client.call<S2C_LoadOtherRole>(withUid<C2S_LoadOtherRole>(bob));
    EXPECT_EQ(friendRole.role.uid, bob);

    // A note on a friend's board is accepted and shows on the first page.
    C2S_AddRoleBoard note;
    note.uid = bob;
    note.name = "小美";
    note.image = config.baseUrl + "/pictures/0123456789abcdef0123456789abcdef";
    note.text = "我来回访啦";
    EXPECT_EQ(client.call<S2C_AddRoleBoard>(note).result, 0);
    C2S_LoadRoleBoard page;
    page.uid = bob;
    // Negative cursors ask for the first page.
    page.cursorA = page.cursorB = page.cursorC = -1;
    const auto bobBoard = client.call<S2C_LoadRoleBoard>(page);
    ASSERT_FALSE(bobBoard.notes.empty());
    EXPECT_EQ(bobBoard.notes[0].text, "我来回访啦");
    EXPECT_EQ(bobBoard.notes[0].uid, me);

    // The own board, page by page to the end.
    page.uid = me;
    int64_t seen = 0;
    // At most ten pages are read, so a cursor that never turns negative cannot hang the test.
    for (int guard = 0; guard < 10; ++guard) {
        const auto reply = client.call<S2C_LoadRoleBoard>(page);
        ASSERT_EQ(reply.result, 0);
        seen += static_cast<int64_t>(reply.notes.size());
        // The last page still carries notes, so they are counted before the loop ends.
        if (reply.cursorA < 0)
            break;
        page.cursorA = reply.cursorA;
        page.cursorB = reply.cursorB;
    }
    EXPECT_EQ(seen, app->storage().noteCount(me));

    // A purchase with too few points.
    C2S_BuyLottery buy;
    // Box 3 costs more than the starting points. The refusal still reports the wealth, which must
    // be unchanged.
    buy.boxId = 3;
    const auto poor = client.call<S2C_BuyLottery>(buy);
    EXPECT_EQ(poor.result, kResultNoPoints);
    EXPECT_EQ(poor.wealth.items.at(0).amount, config.startPoints);
}

TEST_F(EndToEndTest, ANewPlayerGetsAUserIdAndCreatesARole)
{
    GameClient client(app->gamePort());
    ASSERT_TRUE(client.open(tokenFor(kNewcomer)));
    EXPECT_EQ(client.uid, -1);
    C2S_LoginAndGetUid login;
    login.account = std::to_string(kNewcomer);
    const auto uid = client.call<S2C_LoginAndGetUid>(login);
    EXPECT_FALSE(uid.hasRole);
    EXPECT_GE(uid.uid, 2);
    // The id was not known when the connection opened, so the test hands it to the client before
    // going on.
    client.uid = uid.uid;
    C2S_CreateRole create;
    create.role.uid = uid.uid;
    create.role.nickname = "新来的";
    EXPECT_EQ(client.call<S2C_CreateRole>(create).result, 0);
    EXPECT_FALSE(client.call<S2C_LoadRoleRoom>(withUid<C2S_LoadRoleRoom>(uid.uid)).items.empty());
}

TEST_F(EndToEndTest, RepliesComeBackInRequestOrderAndUnknownCommandsAreSkipped)
{
    GameClient client(app->gamePort());
    ASSERT_TRUE(client.open(tokenFor(kAlice)));
    const int64_t me = client.uid;
    // Sent first on purpose: if command 777 were answered, the first receive would return that
    // reply and the check for 2704 would fail.
    client.send(EnvelopeKind::Request, requestFrameOf(777, me, ""));
    client.send(EnvelopeKind::Request, requestFrameOf(704, me, bodyOf(withUid<C2S_NewMsgNum>(me))));
    client.send(EnvelopeKind::Request, requestFrameOf(801, me, bodyOf(withUid<C2S_LoadRoleNote>(me))));
    auto first = client.receive();
    auto second = client.receive();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(wordAt(first->second, 8), 2704u);
    EXPECT_EQ(wordAt(second->second, 8), 2801u);
}

TEST_F(EndToEndTest, ConcurrentClientsAllGetTheirRepliesAndEveryWriteLands)
{
    constexpr int kClients = 8;
    constexpr int kRounds = 30;
    const int64_t board = uidOf(kBob);
    const int64_t notesBefore = app->storage().noteCount(board);
    std::vector<std::string> tokens;
    // Tokens are fetched before the threads start. For c from 0 to 7 the offsets are 0, 0, 2, 3,
    // 4, 0, 0, 2, so four clients share Alice's account and several connections write the same
    // room.
    for (int c = 0; c < kClients; ++c)
        tokens.push_back(tokenFor(kAlice + (c % 5 == 1 ? 0 : c % 5)));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // c is captured by value because the loop goes on changing it while the threads run.
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back([&, c] {
            GameClient client(app->gamePort());
            if (!client.open(tokens[static_cast<size_t>(c)])) {
                ++failures;
                return;
            }
            for (int r = 0; r < kRounds; ++r) {
                C2S_UpdateRoom room;
                room.uid = client.uid;
                room.items.resize(1);
                room.items[0].itemId = 100210001;
                room.items[0].x = static_cast<int16_t>(r % 20);
                room.items[0].rotation = 2;
                C2S_AddRoleBoard note;
                note.uid = board;
                note.text = std::to_string(c) + "/" + std::to_string(r);
                // The chain stops at the first call that fails, so a round adds at most one
                // failure.
                if (client.call<S2C_UpdateRoom>(room).result != 0 || client.call<S2C_AddRoleBoard>(note).result != 0 ||
                    client.call<S2C_LoadRoleRoom>(withUid<C2S_LoadRoleRoom>(board)).result != 0)
                    ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(app->storage().noteCount(board), notesBefore + kClients * kRounds);
}

TEST_F(EndToEndTest, ARevokedSessionClosesTheConnection)
{
    const std::string token = tokenFor(kAlice);
    GameClient client(app->gamePort());
    ASSERT_TRUE(client.open(token));
    // The session ends inside the server while the connection stays open; the client learns of it
    // with its next request.
    app->accounts().logout(token);
    client.send(EnvelopeKind::Request, requestFrameOf(704, client.uid, bodyOf(withUid<C2S_NewMsgNum>(client.uid))));
    EXPECT_FALSE(client.receive());
}

TEST_F(EndToEndTest, AnExpiredSessionIsRefused)
{
    const std::string token = tokenFor(kAlice);
    // Moves the server's clock, not real time, to one second past the session's length.
    now += static_cast<int64_t>(config.sessionHours) * 3600 + 1;
    GameClient client(app->gamePort());
    EXPECT_FALSE(client.open(token));
}

} // namespace
