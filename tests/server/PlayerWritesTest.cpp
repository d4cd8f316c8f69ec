// What one player writes and others see: notes and their writer's gender, the welcome of a new
// role, messages in time order, the checks of names, picture addresses and rooms, and the
// note limits.
#include "ServerTestSupport.h"

#include <algorithm>

using namespace server;
using namespace server::test;
using namespace KessaHouse;

namespace {

// Lets several players write to one server and checks what the others then read. Requests go
// through ask on a GameSession, which returns the typed reply; results are read back by a further
// request or directly from app->storage(). Alice and Bob get new sessions for each test, while
// newcomerWithUser supplies players who have a user but no role yet. A refusal shows in the result
// code and, in most tests, in storage that stayed as it was. The note limits run on the same
// set-up with small numbers put in through configure.
template <typename Request>
Request withUid(int64_t uid)
{
    Request r;
    r.uid = uid;
    return r;
}

class PlayerWritesTest : public ServerFixture {
protected:
    // The base set-up goes first, because sessionOf works on the server that the fixture provides.
    void SetUp() override
    {
        ServerFixture::SetUp();
        alice = sessionOf(kAlice); // a girl
        bob = sessionOf(kBob);     // a boy
    }

    // Reads the board of one player through the session of another. All three cursors at -1 ask
    // for the start of the board, where the newest notes are.
    std::vector<LeaveWord> firstPage(GameSession& as, int64_t board)
    {
        C2S_LoadRoleBoard page;
        page.uid = board;
        page.cursorA = page.cursorB = page.cursorC = -1;
        return ask<S2C_LoadRoleBoard>(as, page).notes;
    }

    // A player with a game user and no role yet; each call a new account.
    GameSession newcomerWithUser()
    {
        // The first call takes kNewcomer, an account the server has already seeded; later calls
        // count up from it and have to create theirs before they can log in.
        const int64_t account = _nextAccount++;
        if (account != kNewcomer)
            app->accounts().putAccount(account, kDemoPassword, "new");
        // The uid is -1 until the login below; ask takes the session by reference, and afterwards
        // it holds the uid of the new user.
        GameSession newcomer{account, -1};
        C2S_LoginAndGetUid login;
        login.account = std::to_string(account);
        ask<S2C_LoginAndGetUid>(newcomer, login);
        return newcomer;
    }

    // Fills in just enough for a role to be accepted, so a refusal comes from the name or picture
    // passed in.
    C2S_CreateRole roleNamed(const std::string& name, const std::string& extra = "")
    {
        C2S_CreateRole create;
        create.role.gender = 1;
        create.role.nickname = name;
        create.role.extra = extra;
        return create;
    }

    GameSession alice, bob;

private:
    int64_t _nextAccount = kNewcomer;
};

TEST_F(PlayerWritesTest, ANotesMarkIsItsWritersGender)
{
    C2S_AddRoleBoard note;
    note.uid = uidOf(10003);
    note.gender = 0; // what the request says of the gender is not what counts
    note.text = "hi";
    ASSERT_EQ(ask<S2C_AddRoleBoard>(alice, note).result, 0);
    // Both requests contradict the writer's role: Alice, gender 1, sent 0, and Bob, gender 0,
    // sends 1. A mark copied from the request would fail for either.
    note.gender = 1;
    ASSERT_EQ(ask<S2C_AddRoleBoard>(bob, note).result, 0);
    const auto notes = firstPage(alice, note.uid);
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0].uid, bob.uid);
    EXPECT_EQ(notes[0].mark, 0);
    EXPECT_EQ(notes[1].uid, alice.uid);
    EXPECT_EQ(notes[1].mark, 1);
    // The seeded notes as well: every mark is the gender of the writer's role.
    for (const auto& word : firstPage(alice, alice.uid)) {
        // The role is dereferenced unchecked, so every writer of a seeded note on this page must
        // have one.
        EXPECT_EQ(word.mark, app->storage().findRole(word.uid)->gender) << word.name;
        EXPECT_EQ(word.param, 0);
    }
}

TEST_F(PlayerWritesTest, ANewRoleHasTheDemoPlayersAsFriendsAndAWelcome)
{
    GameSession newcomer = newcomerWithUser();
    ASSERT_EQ(ask<S2C_CreateRole>(newcomer, roleNamed("新来的")).result, 0);

    const auto friends = ask<S2C_LoadFriendList>(newcomer, withUid<C2S_LoadFriendList>(newcomer.uid));
    ASSERT_EQ(friends.result, 0);
    std::vector<int64_t> uids;
    for (const auto& f : friends.friends)
        uids.push_back(f.uid);
    // The order of the reply is not under test. The other list is built by account number and not
    // sorted, so the comparison also needs uids that rise with the account numbers.
    std::sort(uids.begin(), uids.end());
    std::vector<int64_t> demo;
    for (int64_t account = kAlice; account <= 10005; ++account)
        demo.push_back(uidOf(account));
    EXPECT_EQ(uids, demo);
    // Friendship has two directions: the list above showed the newcomer's side, this is the side
    // of each demo player.
    for (int64_t other : demo)
        EXPECT_TRUE(app->storage().isFriend(other, newcomer.uid)) << other;

    const auto board = firstPage(newcomer, newcomer.uid);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].uid, alice.uid);
    EXPECT_EQ(board[0].name, "小美");
    const auto messages = ask<S2C_LoadRoleMsg>(newcomer, withUid<C2S_LoadRoleMsg>(newcomer.uid));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].fromUid, alice.uid);
    EXPECT_EQ(messages.messages[0].type, 2);
    // The messages were loaded just before, yet the count is still 1: loading the list does not
    // mark a message as read.
    EXPECT_EQ(ask<S2C_NewMsgNum>(newcomer, withUid<C2S_NewMsgNum>(newcomer.uid)).count, 1u);
}

TEST_F(PlayerWritesTest, MessagesComeNewestFirstWhateverOrderTheyCameIn)
{
    // Seeded ones first: they too must be in time order.
    auto seeded = ask<S2C_LoadRoleMsg>(alice, withUid<C2S_LoadRoleMsg>(alice.uid)).messages;
    // With fewer than two messages the loop below would compare nothing and pass.
    ASSERT_GE(seeded.size(), 2u);
    for (size_t i = 1; i < seeded.size(); ++i)
        EXPECT_GE(seeded[i - 1].time, seeded[i].time) << i;

    // Added straight to storage so that the test picks the times. The order +50, +10, +90, +10
    // must come back as +90, +50, +10, +10; the equal pair shows that a shared time loses no
    // message.
    for (int64_t time : {now.load() + 50, now.load() + 10, now.load() + 90, now.load() + 10}) {
        Message m;
        m.time = time;
        m.text = std::to_string(time);
        m.fromUid = bob.uid;
        m.type = 1;
        app->storage().addMessage(alice.uid, m);
    }
    const auto list = ask<S2C_LoadRoleMsg>(alice, withUid<C2S_LoadRoleMsg>(alice.uid)).messages;
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(list[0].time, now.load() + 90);
    EXPECT_EQ(list[1].time, now.load() + 50);
    EXPECT_EQ(list[2].time, now.load() + 10);
    EXPECT_EQ(list[3].time, now.load() + 10);
    // Goes on past the four new messages, so the step from them to the seeded ones is checked too.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_GE(list[i - 1].time, list[i].time) << i;
}

TEST_F(PlayerWritesTest, NicknamesAreCleanTextOfAtMost64Bytes)
{
    // The limit counts bytes, not characters: 22 Chinese characters of 3 bytes make 66 and are too
    // long, though 21 would make 63. The mixed name at the end takes 1 + 2 + 3 + 4 = 10 bytes.
    struct Case {
        const char* what;
        std::string name;
        bool accepted;
    };
    // The control characters here are valid UTF-8, so decoding alone does not catch them; the
    // cases from the lone continuation byte to U+10FFFF are broken encodings. The NUL case gives
    // its length of 3, since a string built from the bare literal would end at the NUL.
    const std::vector<Case> cases = {
        {"empty", "", false},
        {"a line break", "小\n美", false},
        {"a NUL", std::string("a\0b", 3), false},
        {"DEL", "a\x7f", false},
        {"a C1 control", "a\xc2\x85", false},
        {"a lone continuation byte", "a\x80", false},
        {"a cut three-byte character", "小\xe7\xbe", false},
        {"an overlong slash", "a\xc0\xaf", false},
        {"a surrogate", "\xed\xa0\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"65 bytes", std::string(65, 'a'), false},
        {"22 Chinese characters (66 bytes)", [] { std::string s; for (int i = 0; i < 22; ++i) s += "美"; return s; }(), false},
        {"64 bytes", std::string(64, 'a'), true},
        {"one- to four-byte characters", "aé美😀", true},
    };
    // Each case needs its own account, because an accepted name leaves a role behind and the next
    // create would no longer be a first one.
    for (const auto& c : cases) {
        GameSession newcomer = newcomerWithUser();
        const int result = ask<S2C_CreateRole>(newcomer, roleNamed(c.name)).result;
        EXPECT_EQ(result == 0, c.accepted) << c.what;
        // Stops the test on a mismatch, as the lines after the skip dereference the stored role.
        ASSERT_EQ(app->storage().findRole(newcomer.uid).has_value(), c.accepted) << c.what;
        if (!c.accepted)
            continue;
        // A later update to a bad name is refused and leaves the role as it was.
        C2S_UpdateRole update;
        // Starts from the role just accepted, so the tab in the new name is the one thing wrong
        // with the update.
        update.role = *app->storage().findRole(newcomer.uid);
        update.role.nickname = "a\tb";
        EXPECT_EQ(ask<S2C_UpdateRole>(newcomer, update).result, kResultBadRequest) << c.what;
        EXPECT_EQ(app->storage().findRole(newcomer.uid)->nickname, c.name) << c.what;
    }
}

TEST_F(PlayerWritesTest, APictureAddressIsOneThisServerHandsOut)
{
    // No such picture was ever uploaded, and the address is still accepted below: a role's picture
    // is judged by the form of its address, not by whether a file exists.
    const std::string own = config.baseUrl + "/pictures/" + std::string(32, 'a');
    struct Case {
        const char* what;
        std::string extra;
        bool accepted;
    };
    // An avatar path names the account twice, and both must agree: 10001/10002 is refused,
    // 10001/10001 taken. The host does not set these two apart, since 10001 % 4 = 1 picks
    // avatarHosts[1], the one used in the refused row.
    const std::vector<Case> cases = {
        {"another host", "http://evil.example/avatar/10001/10001/100", false},
        {"a script address", "javascript:alert(1)", false},
        {"a file address", "file:///etc/passwd", false},
        {"this server's host, another path", config.baseUrl + "/content/../lumicot.sqlite", false},
        {"an upload name that is not one", config.baseUrl + "/pictures/../../x", false},
        {"another account's avatar form", config.avatarHosts[1] + "/10001/10002/100", false},
        {"an uploaded picture", own, true},
        {"a served animated picture", config.baseUrl + "/content/animated/avatar_boy.png", true},
        {"another served file", config.baseUrl + "/content/lists/material.json", false},
        {"an avatar", config.avatarHosts[kAlice % 4] + "/10001/10001/50", true},
    };
    const auto before = *app->storage().findRole(alice.uid);
    for (const auto& c : cases) {
        C2S_UpdateRole update;
        update.role = before;
        update.role.extra = c.extra;
        const int result = ask<S2C_UpdateRole>(alice, update).result;
        EXPECT_EQ(result == 0, c.accepted) << c.what << ": " << c.extra;
        EXPECT_EQ(app->storage().findRole(alice.uid)->extra, c.accepted ? c.extra : before.extra) << c.what;
        // Puts the first role back after each case. Without this, the refused list file would be
        // compared with before.extra while the animated picture accepted just ahead of it was
        // still stored.
        C2S_UpdateRole back;
        back.role = before;
        ASSERT_EQ(ask<S2C_UpdateRole>(alice, back).result, 0);
    }
    // A new role with a foreign picture is refused; without one it gets its avatar.
    GameSession newcomer = newcomerWithUser();
    EXPECT_EQ(ask<S2C_CreateRole>(newcomer, roleNamed("x", "http://evil.example/a.png")).result, kResultBadRequest);
    EXPECT_FALSE(app->storage().findRole(newcomer.uid));
}

TEST_F(PlayerWritesTest, ARoomWithOneBadItemIsRefusedWhole)
{
    const auto stored = app->storage().room(alice.uid);
    // The cases below spoil the last item, and back() on an empty room is undefined.
    ASSERT_FALSE(stored.empty());
    // Every seeded room passes the check it is held to.
    for (int64_t account = kAlice; account <= 10005; ++account) {
        GameSession player = sessionOf(account);
        C2S_UpdateRoom same;
        same.uid = player.uid;
        // The room is sent back unchanged and must be accepted; a refusal further down then comes
        // from the spoiled field.
        same.items = app->storage().room(player.uid);
        EXPECT_EQ(ask<S2C_UpdateRoom>(player, same).result, 0) << account;
    }
    // A plain function pointer is enough here, as lambdas without captures convert to it.
    struct Case {
        const char* what;
        void (*spoil)(Protocol_FurnitureItem&);
    };
    const std::vector<Case> cases = {
        {"rotation 1", [](Protocol_FurnitureItem& i) { i.rotation = 1; }},
        {"rotation 6", [](Protocol_FurnitureItem& i) { i.rotation = 6; }},
        {"rotation 0", [](Protocol_FurnitureItem& i) { i.rotation = 0; }},
        {"an id outside the catalogue", [](Protocol_FurnitureItem& i) { i.itemId = 123456789; }},
        {"x left of the map", [](Protocol_FurnitureItem& i) { i.x = -1; }},
        {"y above the map", [](Protocol_FurnitureItem& i) { i.y = -1; }},
        {"x past the map", [](Protocol_FurnitureItem& i) { i.x = 23; }},
        {"y past the map", [](Protocol_FurnitureItem& i) { i.y = 23; }},
    };
    for (const auto& c : cases) {
        C2S_UpdateRoom room;
        room.uid = alice.uid;
        room.items = stored;
        // Only the last item is bad and the ones before it are good, so a server that stored items
        // while checking them would leave a half-changed room.
        c.spoil(room.items.back());
        EXPECT_EQ(ask<S2C_UpdateRoom>(alice, room).result, kResultBadRequest) << c.what;
        EXPECT_EQ(app->storage().room(alice.uid), stored) << c.what;
    }
    C2S_UpdateRoom edge;
    edge.uid = alice.uid;
    edge.items = stored;
    // The far corner that is still allowed: 22 passes on both axes where 23 was refused, and
    // rotation 5 passes where 6 was refused.
    edge.items.back().x = 22;
    edge.items.back().y = 22;
    edge.items.back().rotation = 5;
    EXPECT_EQ(ask<S2C_UpdateRoom>(alice, edge).result, 0);
    EXPECT_EQ(app->storage().room(alice.uid), edge.items);
}

// Lowers the limits to 3 notes a minute and 5 a day, so that a handful of writes reaches both.
class NoteLimitTest : public PlayerWritesTest {
protected:
    void configure(ServerConfig& c) override
    {
        c.notesPerMinute = 3;
        c.notesPerDay = 5;
    }
};

TEST_F(NoteLimitTest, AWriterPutsOnlySoManyNotesOnOneBoard)
{
    // Has to exist before the first write, as the log lines are looked up in it later.
    LogCapture log;
    const int64_t board = bob.uid;
    const auto write = [&](GameSession& as, int64_t on) {
        C2S_AddRoleBoard note;
        note.uid = on;
        note.text = "again";
        return ask<S2C_AddRoleBoard>(as, note).result;
    };
    // Start of a day, so that the minutes below stay within it.
    now = now.load() - (now.load() + 8 * 3600) % 86400 + 3600;
    // The clock now stands at 01:00 of a day that starts at midnight UTC+8. For a time of 100000,
    // (100000 + 28800) % 86400 = 42400 seconds have passed since midnight, and 100000 - 42400 +
    // 3600 = 61200.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(write(alice, board), 0) << i;
    const int64_t notes = app->storage().noteCount(board);
    EXPECT_EQ(write(alice, board), kResultTooOften);
    // A refused note is not stored, so the board's count stays where the third note left it.
    EXPECT_EQ(app->storage().noteCount(board), notes);
    EXPECT_NE(log.all().find("limit notes-per-minute reached by user " + std::to_string(alice.uid)), std::string::npos);
    // Another board, and another writer on the same board, have their own allowance.
    EXPECT_EQ(write(alice, uidOf(10003)), 0);
    GameSession other = sessionOf(10004);
    EXPECT_EQ(write(other, board), 0);
    // A minute later two more, then the day is full until the next day.
    now += 60;
    // The first three notes are 60 seconds old and no longer count for the minute. These two bring
    // the day to 3 + 2 = 5; had the refused attempt counted as well, the second would fail.
    EXPECT_EQ(write(alice, board), 0);
    EXPECT_EQ(write(alice, board), 0);
    now += 60;
    // The minute is free again, so this refusal can come only from the day's limit.
    EXPECT_EQ(write(alice, board), kResultTooOften);
    EXPECT_NE(log.all().find("limit notes-per-day reached"), std::string::npos);
    now += 86400;
    EXPECT_EQ(write(alice, board), 0);
}

} // namespace
