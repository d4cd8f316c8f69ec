// Every command handled in-process: replies, access rules, points, paging, limits.
#include "ServerTestSupport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <thread>

using namespace server;
using namespace server::test;
using namespace KessaHouse;

namespace {

// Calls the command handlers without a socket, except where two connections are needed: ask takes
// a GameSession and a typed request and gives the typed reply, call gives the raw reply frame, and
// handleFrame takes bytes built by hand. Each test starts with sessions for Alice and Bob on the
// seeded data. Typically one of them acts, and then the other's view or the storage is read, so
// that a reply and its lasting effect are both checked. Steps inside a test build on each other,
// as points, rewards and messages stay. Two values steer the server: now is its clock, and draw
// decides the lottery.
class HandlerTest : public ServerFixture {
protected:
    void SetUp() override
    {
        // The base sets up the app first; the sessions below are taken from it.
        ServerFixture::SetUp();
        alice = sessionOf(kAlice);
        bob = sessionOf(kBob);
    }
    GameSession alice, bob;
};

// Serves the many requests that need only a user id. Whose id it is depends on the command: the
// player's own for private lists, another's for visits and friend changes.
template <typename Request>
Request withUid(int64_t uid)
{
    Request r;
    r.uid = uid;
    return r;
}

TEST_F(HandlerTest, ResourceListsPointAtZipsOfThisServer)
{
    const auto reply = ask<S2C_GetResource>(alice, C2S_GetResource{});
    EXPECT_EQ(reply.result, 0);
    for (const char* name : {"category", "material"}) {
        // Stops here if the name is missing, since at() below would throw.
        ASSERT_TRUE(reply.resources.count(name)) << name;
        const auto& data = reply.resources.at(name);
        EXPECT_EQ(data.version, 2u);
        EXPECT_EQ(data.url.rfind(config.baseUrl + "/lists/", 0), 0u) << data.url;
        // For an address under four characters the subtraction would wrap round and substr would
        // throw, which fails the test too.
        EXPECT_EQ(data.url.substr(data.url.size() - 4), ".zip");
    }
}

TEST_F(HandlerTest, LoginGivesTheAccountsUserIdAndOnlyForTheSessionsAccount)
{
    C2S_LoginAndGetUid login;
    login.account = std::to_string(kAlice);
    auto reply = ask<S2C_LoginAndGetUid>(alice, login);
    EXPECT_EQ(reply.result, 0);
    EXPECT_EQ(reply.uid, 2);
    EXPECT_TRUE(reply.hasRole);

    // The account in the body is only held against the session's own; naming Bob's does not turn
    // Alice's session into his.
    login.account = std::to_string(kBob);
    EXPECT_EQ(ask<S2C_LoginAndGetUid>(alice, login).result, kResultForbidden);

    // A user id of -1 stands for an account that has no game user yet.
    GameSession newcomer{kNewcomer, -1};
    login.account = std::to_string(kNewcomer);
    reply = ask<S2C_LoginAndGetUid>(newcomer, login);
    EXPECT_EQ(reply.result, 0);
    EXPECT_FALSE(reply.hasRole);
    EXPECT_GE(reply.uid, 2);
    // The handler has written the new id into the session it was given, so later requests on that
    // session act as this user.
    EXPECT_EQ(newcomer.uid, reply.uid);
    // Logging in again finds the same user and does not make a second one.
    EXPECT_EQ(ask<S2C_LoginAndGetUid>(newcomer, login).uid, reply.uid);
}

TEST_F(HandlerTest, ANewPlayerCreatesOneRoleAndMovesIntoTheStarterRoom)
{
    GameSession newcomer{kNewcomer, -1};
    // Without a game user nothing can be created.
    EXPECT_EQ(ask<S2C_CreateRole>(newcomer, C2S_CreateRole{}).result, kResultForbidden);
    // This login creates the game user that the refused request above was missing.
    C2S_LoginAndGetUid login;
    login.account = std::to_string(kNewcomer);
    ask<S2C_LoginAndGetUid>(newcomer, login);

    C2S_CreateRole create;
    create.role.uid = newcomer.uid;
    create.role.gender = 0;
    create.role.nickname = "新来的";
    create.role.part7 = 300050000;
    auto created = ask<S2C_CreateRole>(newcomer, create);
    ASSERT_EQ(created.result, 0);
    EXPECT_EQ(created.role.uid, newcomer.uid);
    EXPECT_EQ(created.role.uin, static_cast<uint32_t>(kNewcomer));
    // The request named no picture, so the server makes one from the account. The host is the
    // account modulo four: 10006 % 4 is 2, which picks the third.
    EXPECT_EQ(created.role.extra, config.avatarHosts[kNewcomer % 4] + "/10006/10006/100");
    ASSERT_EQ(created.wealth.items.size(), 1u);
    EXPECT_EQ(created.wealth.items[0].amount, config.startPoints);
    EXPECT_FALSE(app->storage().room(newcomer.uid).empty());

    // One role per user: the repeat is refused, and the load below still shows the first one's
    // nickname.
    EXPECT_EQ(ask<S2C_CreateRole>(newcomer, create).result, kResultRefused);
    const auto loaded = ask<S2C_LoadRole>(newcomer, withUid<C2S_LoadRole>(newcomer.uid));
    EXPECT_EQ(loaded.role.nickname, "新来的");
}

TEST_F(HandlerTest, WritesToAnotherPlayersDataAreRefusedAndChangeNothing)
{
    // These are copies taken before the attempts, so the comparisons at the end are with the old
    // state and not with whatever storage holds by then.
    const auto bobRoom = app->storage().room(bob.uid);
    const auto bobRole = *app->storage().findRole(bob.uid);
    const auto bobUser = *app->storage().findUser(bob.uid);

    C2S_UpdateRoom room;
    // Left without items, so a write that got through would empty Bob's room.
    room.uid = bob.uid;
    EXPECT_EQ(ask<S2C_UpdateRoom>(alice, room).result, kResultForbidden);
    C2S_UpdateRole role;
    role.role = bobRole;
    role.role.nickname = "taken over";
    EXPECT_EQ(ask<S2C_UpdateRole>(alice, role).result, kResultForbidden);
    C2S_UpdateRoleNote note;
    note.uid = bob.uid;
    note.text = "smile#pose_stand#hi";
    EXPECT_EQ(ask<S2C_UpdateRoleNote>(alice, note).result, kResultForbidden);
    // A check-in raises points and signCount, which is why both are compared below.
    EXPECT_EQ(ask<S2C_RoleSign>(alice, withUid<C2S_RoleSign>(bob.uid)).result, kResultForbidden);
    EXPECT_EQ(ask<S2C_ReadRoleMsg>(alice, withUid<C2S_ReadRoleMsg>(bob.uid)).result, kResultForbidden);
    // Private lists are closed to others even for reading; the public ones are covered by the next
    // test.
    EXPECT_EQ(ask<S2C_LoadRoleMsg>(alice, withUid<C2S_LoadRoleMsg>(bob.uid)).result, kResultForbidden);
    EXPECT_EQ(ask<S2C_NewMsgNum>(alice, withUid<C2S_NewMsgNum>(bob.uid)).result, kResultForbidden);
    EXPECT_EQ(ask<S2C_LoadFriendList>(alice, withUid<C2S_LoadFriendList>(bob.uid)).result, kResultForbidden);
    EXPECT_EQ(ask<S2C_LoadRoleSign>(alice, withUid<C2S_LoadRoleSign>(bob.uid)).result, kResultForbidden);
    C2S_TaskResult task;
    task.uid = bob.uid;
    task.taskId = 2;
    EXPECT_EQ(ask<S2C_TaskResult>(alice, task).result, kResultForbidden);

    EXPECT_EQ(app->storage().room(bob.uid), bobRoom);
    EXPECT_EQ(*app->storage().findRole(bob.uid), bobRole);
    const auto after = *app->storage().findUser(bob.uid);
    EXPECT_EQ(after.points, bobUser.points);
    EXPECT_EQ(after.noteText, bobUser.noteText);
    EXPECT_EQ(after.signCount, bobUser.signCount);
}

TEST_F(HandlerTest, AnotherPlayersPublicDataCanBeReadButNotTheirPoints)
{
    const auto role = ask<S2C_LoadRole>(alice, withUid<C2S_LoadRole>(bob.uid));
    EXPECT_EQ(role.result, 0);
    EXPECT_EQ(role.role.uid, bob.uid);
    // The wealth is left out without an error, so the result alone does not tell a caller whether
    // points came along.
    EXPECT_TRUE(role.wealth.items.empty());
    EXPECT_EQ(ask<S2C_LoadRole>(alice, withUid<C2S_LoadRole>(alice.uid)).wealth.items.size(), 1u);
    EXPECT_EQ(ask<S2C_LoadOtherRole>(alice, withUid<C2S_LoadOtherRole>(bob.uid)).role.nickname, "阿杰");
    EXPECT_FALSE(ask<S2C_LoadRoleRoom>(alice, withUid<C2S_LoadRoleRoom>(bob.uid)).items.empty());
    EXPECT_EQ(ask<S2C_LoadRoleNote>(alice, withUid<C2S_LoadRoleNote>(bob.uid)).result, 0);
    EXPECT_EQ(ask<S2C_LoadRole>(alice, withUid<C2S_LoadRole>(999)).result, kResultNotFound);
    // A missing room is an error of its own here and not an empty list; a room saved empty loads
    // with result 0.
    EXPECT_EQ(ask<S2C_LoadRoleRoom>(alice, withUid<C2S_LoadRoleRoom>(1)).result, kResultNotFound);
}

TEST_F(HandlerTest, TheHeaderUserIdIsNotAnIdentity)
{
    C2S_UpdateRoom room;
    room.uid = alice.uid;
    room.items.resize(1);
    room.items[0].itemId = 100210001;
    room.items[0].rotation = 3;
    // The capture has to exist before the call, or the line it looks for would already be gone.
    LogCapture log;
    // The header claims Bob while session and body are Alice's. The session decides: the write
    // goes to Alice's room, and the differing header id only shows up in the log.
    auto frame = call(alice, room, /*headerUid=*/bob.uid);
    ASSERT_TRUE(frame);
    EXPECT_EQ(replyOf<S2C_UpdateRoom>(*frame).result, 0);
    EXPECT_EQ(app->storage().room(alice.uid), room.items);
    EXPECT_NE(log.all().find("header-uid=" + std::to_string(bob.uid)), std::string::npos);
}

TEST_F(HandlerTest, RoomsComeBackAsSavedWithTheOwnersRewards)
{
    C2S_UpdateRoom room;
    room.uid = alice.uid;
    // The last item gets index 2, id 100220003, x 11, z100 100 and rotation 4. With values this
    // different, swapped fields or a changed order would break the comparison.
    for (int i = 0; i < 3; ++i) {
        Protocol_FurnitureItem item;
        item.index = i;
        item.itemId = 100220001 + i;
        item.x = static_cast<int16_t>(9 + i);
        item.y = 10;
        item.z100 = static_cast<int16_t>(50 * i);
        item.rotation = static_cast<int8_t>(2 + i);
        room.items.push_back(item);
    }
    ASSERT_EQ(ask<S2C_UpdateRoom>(alice, room).result, 0);
    // Put into storage directly, without a purchase. Bob does the loading below, so the reward
    // must come from the room's owner and not from the one who asks.
    app->storage().addReward(alice.uid, 100600006);
    const auto loaded = ask<S2C_LoadRoleRoom>(bob, withUid<C2S_LoadRoleRoom>(alice.uid));
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.items, room.items);
    ASSERT_EQ(loaded.rewards.items.size(), 1u);
    EXPECT_EQ(loaded.rewards.items[0].itemId, 100600006);

    // Clearing a room is an ordinary save: it is accepted, and the next load is empty with no
    // starter furniture put back.
    C2S_UpdateRoom empty;
    empty.uid = alice.uid;
    EXPECT_EQ(ask<S2C_UpdateRoom>(alice, empty).result, 0);
    EXPECT_TRUE(ask<S2C_LoadRoleRoom>(alice, withUid<C2S_LoadRoleRoom>(alice.uid)).items.empty());
}

TEST_F(HandlerTest, AVisitLeavesOneMessageADayForTheOwner)
{
    // The seeded messages may include unread ones, so the visit is measured against this count.
    const int64_t before = app->storage().unreadMessages(bob.uid);
    ask<S2C_LoadRoleRoom>(alice, withUid<C2S_LoadRoleRoom>(bob.uid));
    ask<S2C_LoadRoleRoom>(alice, withUid<C2S_LoadRoleRoom>(bob.uid));
    const auto count = ask<S2C_NewMsgNum>(bob, withUid<C2S_NewMsgNum>(bob.uid));
    // Two visits on the same day add one message, not two.
    EXPECT_EQ(count.count, static_cast<uint32_t>(before + 1));
    const auto list = ask<S2C_LoadRoleMsg>(bob, withUid<C2S_LoadRoleMsg>(bob.uid));
    ASSERT_FALSE(list.messages.empty());
    // The tests meet three message types: 1 for a visit, 2 for a note on the board, 3 for a won
    // prize.
    EXPECT_EQ(list.messages[0].type, 1);
    EXPECT_EQ(list.messages[0].fromUid, alice.uid);
    EXPECT_EQ(list.messages[0].fromName, "小美");
    EXPECT_EQ(list.messages[0].isRead, 0);
    // Looking at the own room leaves nothing.
    ask<S2C_LoadRoleRoom>(bob, withUid<C2S_LoadRoleRoom>(bob.uid));
    EXPECT_EQ(ask<S2C_ReadRoleMsg>(bob, withUid<C2S_ReadRoleMsg>(bob.uid)).result, 0);
    EXPECT_EQ(ask<S2C_NewMsgNum>(bob, withUid<C2S_NewMsgNum>(bob.uid)).count, 0u);
    // One day is 86400 seconds. The visit then counts again, and the unread number is 1 and not
    // before + 1, because reading cleared the older ones.
    now += 86400;
    ask<S2C_LoadRoleRoom>(alice, withUid<C2S_LoadRoleRoom>(bob.uid));
    EXPECT_EQ(ask<S2C_NewMsgNum>(bob, withUid<C2S_NewMsgNum>(bob.uid)).count, 1u);
}

TEST_F(HandlerTest, TheFirstCheckInOfADayPaysTenPoints)
{
    EXPECT_FALSE(ask<S2C_LoadRoleSign>(alice, withUid<C2S_LoadRoleSign>(alice.uid)).signFlag);
    C2S_UpdateRoleNote note;
    note.uid = alice.uid;
    note.text = "laugh#pose_laugh#a#b";
    note.expression = "laugh";
    auto first = ask<S2C_UpdateRoleNote>(alice, note);
    EXPECT_EQ(first.result, 0);
    // value1 is what this request paid, balance the points after it. The second note of the day is
    // accepted too but pays 0.
    EXPECT_EQ(first.value1, 10);
    EXPECT_EQ(first.balance, config.startPoints + 10);
    auto second = ask<S2C_UpdateRoleNote>(alice, note);
    EXPECT_EQ(second.value1, 0);
    EXPECT_EQ(second.balance, config.startPoints + 10);
    // Saving a note and RoleSign share one check-in a day. The note has used it up, so the sign is
    // refused.
    EXPECT_EQ(ask<S2C_RoleSign>(alice, withUid<C2S_RoleSign>(alice.uid)).result, kResultRefused);
    const auto sign = ask<S2C_LoadRoleSign>(alice, withUid<C2S_LoadRoleSign>(alice.uid));
    EXPECT_TRUE(sign.signFlag);
    EXPECT_EQ(sign.signCount, 1);
    const auto feed = ask<S2C_LoadRoleNote>(bob, withUid<C2S_LoadRoleNote>(alice.uid));
    EXPECT_EQ(feed.content, "laugh#pose_laugh#a#b");
    // Despite its name, stamp holds the user id of the note's owner.
    EXPECT_EQ(feed.stamp, alice.uid);

    now += 86400;
    EXPECT_EQ(ask<S2C_RoleSign>(alice, withUid<C2S_RoleSign>(alice.uid)).result, 0);
    // Ten points from the first day's note and ten from this sign make 20, and signCount goes to
    // 2.
    EXPECT_EQ(app->storage().findUser(alice.uid)->points, config.startPoints + 20);
    EXPECT_EQ(ask<S2C_LoadRoleSign>(alice, withUid<C2S_LoadRoleSign>(alice.uid)).signCount, 2);
}

// The seeded rooms: Alice (user 2) lives in the starter room, Bob (3) and users 4, 5, 6 in the
// content's suits in turn; user 6's dining suit has four of the chairs task 7 names.
TEST_F(HandlerTest, ARoomOffersTheTasksItsItemsAndItsOwnerCanCarry)
{
    // room is the user id of the owner whose room is looked at. offered must match the reply
    // exactly, order included.
    struct Case {
        int64_t room;
        std::vector<uint16_t> offered;
    };
    const Case cases[] = {
        {2, {2, 3, 5, 6}},    // own room: no owner's avatar, so no task 1
        {3, {1, 2, 5}},       // visited: task 1 on the owner
        {4, {1, 2, 3, 5}},
        {6, {1, 2, 4, 5, 7}}, // the chairs of task 7, the bathtub of task 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        C2S_GetTask list;
        list.uid = alice.uid;
        // selfUid names the owner of the room, not the player asking, who is in uid. Mixing them
        // up would ask for Alice's own room in each case.
        list.selfUid = c.room;
        list.timing = 0;
        const auto tasks = ask<S2C_GetTask>(alice, list);
        EXPECT_EQ(tasks.result, 0);
        EXPECT_EQ(tasks.timing, 0);
        EXPECT_EQ(tasks.taskIds, c.offered);
        list.timing = 1;
        const auto timed = ask<S2C_GetTask>(alice, list);
        EXPECT_EQ(timed.timing, 1);
        EXPECT_TRUE(timed.taskIds.empty()) << "every task belongs to a room";
    }
}

TEST_F(HandlerTest, TasksPayTheSessionUserOncePerRoomAndDay)
{
    // Kept for the whole test: the same question is put again after the payment and on the next
    // day.
    C2S_GetTask list;
    list.uid = alice.uid;
    list.selfUid = bob.uid;
    list.timing = 0;

    C2S_TaskResult done;
    done.uid = alice.uid;
    done.taskId = 1; // the hug for the owner of the visited room
    done.selfUid = bob.uid;
    done.flag = 1;
    auto paid = ask<S2C_TaskResult>(alice, done);
    EXPECT_EQ(paid.result, 0);
    EXPECT_EQ(paid.value0, 10);
    EXPECT_EQ(paid.balance, config.startPoints + 10);
    // The visitor earns the points; the owner of the room gets nothing.
    EXPECT_EQ(app->storage().findUser(bob.uid)->points, config.startPoints);
    // A repeat is refused and pays nothing, and the task is no longer offered there today.
    const auto again = ask<S2C_TaskResult>(alice, done);
    EXPECT_EQ(again.result, kResultRefused);
    // A refusal reports balance 0 and not the real points, so those have to be read from storage.
    EXPECT_EQ(again.balance, 0);
    EXPECT_EQ(app->storage().findUser(alice.uid)->points, config.startPoints + 10);
    EXPECT_EQ(ask<S2C_GetTask>(alice, list).taskIds, (std::vector<uint16_t>{2, 5}));
    // The same task in another room pays again.
    done.selfUid = sessionOf(10003).uid;
    // What blocks a repeat is the task together with the room and the day, so another room pays
    // the second ten on the same day.
    EXPECT_EQ(ask<S2C_TaskResult>(alice, done).balance, config.startPoints + 20);
    // The next day everything is offered and paid again.
    now += 86400;
    // Back to Bob's room, where the task was refused before the day changed.
    done.selfUid = bob.uid;
    EXPECT_EQ(ask<S2C_GetTask>(alice, list).taskIds, (std::vector<uint16_t>{1, 2, 5}));
    EXPECT_EQ(ask<S2C_TaskResult>(alice, done).balance, config.startPoints + 30);

    // Tasks the room cannot carry, or that do not exist, pay nothing.
    struct Refused {
        uint16_t task;
        int64_t room;
    };
    // Task 1 needs another player's room, task 7 needs chairs that Bob's room lacks, and task 77
    // does not exist. All three get the same answer, not found.
    for (const Refused& r : {Refused{1, alice.uid}, Refused{7, bob.uid}, Refused{77, bob.uid}}) {
        SCOPED_TRACE(r.task);
        done.taskId = r.task;
        done.selfUid = r.room;
        EXPECT_EQ(ask<S2C_TaskResult>(alice, done).result, kResultNotFound);
    }
    EXPECT_EQ(app->storage().findUser(alice.uid)->points, config.startPoints + 30);

    const auto stat = ask<S2C_GetTaskStat>(alice, withUid<C2S_GetTaskStat>(alice.uid));
    ASSERT_TRUE(stat.progress.count(1));
    // Task 1 has been paid three times by now, yet its progress holds a single entry.
    EXPECT_EQ(stat.progress.at(1), (std::vector<uint16_t>{1}));
}

TEST_F(HandlerTest, GiftBoxesShowOwnedPrizesAndAPurchaseDrawsAndPays)
{
    auto list = ask<S2C_GetLotteryList>(alice, withUid<C2S_GetLotteryList>(alice.uid));
    ASSERT_EQ(list.result, 0);
    ASSERT_EQ(list.boxes.items.size(), 3u);
    EXPECT_EQ(list.wealth.items.at(0).amount, config.startPoints);

    C2S_BuyLottery buy;
    buy.boxId = 3; // 500 points
    auto poor = ask<S2C_BuyLottery>(alice, buy);
    // The price of 500 is above the starting points, and a refused purchase must leave them whole.
    EXPECT_EQ(poor.result, kResultNoPoints);
    EXPECT_EQ(app->storage().findUser(alice.uid)->points, config.startPoints);

    buy.boxId = 1; // 100 points, prizes 100600006 and 100710004
    draw = 0;      // wins, first open prize
    auto won = ask<S2C_BuyLottery>(alice, buy);
    EXPECT_EQ(won.result, 0);
    EXPECT_EQ(won.value, 1);
    EXPECT_EQ(won.prize.itemId, 100600006);
    EXPECT_TRUE(won.prize.flag);
    EXPECT_EQ(won.wealth.items.at(0).amount, config.startPoints - 100);
    EXPECT_EQ(app->storage().rewards(alice.uid), (std::vector<int32_t>{100600006}));
    const auto messages = ask<S2C_LoadRoleMsg>(alice, withUid<C2S_LoadRoleMsg>(alice.uid));
    // The win is also told as a message to the winner, and it comes first in the list as the
    // newest.
    EXPECT_EQ(messages.messages.at(0).type, 3);

    list = ask<S2C_GetLotteryList>(alice, withUid<C2S_GetLotteryList>(alice.uid));
    // The flag in the list follows what the player owns, so only the prize just won is marked.
    EXPECT_TRUE(list.boxes.items[0].prizes[0].flag);
    EXPECT_FALSE(list.boxes.items[0].prizes[1].flag);

    // A loss is still a purchase: result 0 with value 0, and the 100 points are gone. From a start
    // of 200, the balance is now 0.
    draw = 99; // loses
    auto lost = ask<S2C_BuyLottery>(alice, buy);
    EXPECT_EQ(lost.result, 0);
    EXPECT_EQ(lost.value, 0);
    EXPECT_EQ(lost.wealth.items.at(0).amount, config.startPoints - 200);

    app->storage().addReward(alice.uid, 100710004);
    // The points are used up as well, yet the answer is refused and not no-points: that all prizes
    // are owned is found before the balance is looked at. The unknown box below also answers
    // without regard to points.
    EXPECT_EQ(ask<S2C_BuyLottery>(alice, buy).result, kResultRefused);
    buy.boxId = 42;
    EXPECT_EQ(ask<S2C_BuyLottery>(alice, buy).result, kResultNotFound);
}

// Two purchases at the same moment with points for one: the draw and the deduction are one
// transaction, so exactly one is paid and drawn, the other refused for want of points. Through
// the game port (two connections) and straight into the handlers from two threads at once.
TEST_F(HandlerTest, TwoPurchasesAtOnceWithPointsForOneChargeOnce)
{
    draw = 0; // every paid purchase wins
    // Reads the user, changes the points and writes the whole record back. It must run only while
    // no purchase is under way, or it could overwrite a deduction made in between.
    auto setPoints = [&](int64_t points) {
        User me = *app->storage().findUser(alice.uid);
        me.points = points;
        app->storage().putUser(me);
    };
    C2S_BuyLottery buy;
    buy.boxId = 1; // 100 points

    // 150 pays for one purchase of 100 and leaves 50, too little for the second.
    setPoints(150);
    GameClient first(app->gamePort()), second(app->gamePort());
    ASSERT_TRUE(first.open(tokenFor(kAlice)));
    ASSERT_TRUE(second.open(tokenFor(kAlice)));
    // No purchaseId is set, so the two equal frames count as two purchases and not as one sent
    // again. Both go out before either reply is read, which lets them overlap.
    const std::string frame = requestFrameOf(C2S_BuyLottery::kCommand, first.uid, bodyOf(buy));
    first.send(EnvelopeKind::Request, frame);
    second.send(EnvelopeKind::Request, frame);
    std::vector<int> results;
    for (GameClient* client : {&first, &second}) {
        auto reply = client->receive();
        ASSERT_TRUE(reply.has_value());
        results.push_back(replyOf<S2C_BuyLottery>(reply->second).result);
    }
    // Either connection may win. Sorting makes the comparison independent of which one it was.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<int>{kResultOk, kResultNoPoints}));
    EXPECT_EQ(app->storage().findUser(alice.uid)->points, 50);
    EXPECT_EQ(app->storage().rewards(alice.uid).size(), 1u);

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        setPoints(150);
        // A starting gate for each round: a thread reports itself ready and waits for the other,
        // so both buy as nearly at once as possible.
        std::atomic<int> ready{0};
        // Each thread writes only its own element, and the array is read after the joins, so it
        // needs no lock.
        std::array<int, 2> seen{};
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([&, i] {
                // The session is made before the thread reports ready, so that the login does not
                // pull the two purchases apart.
                GameSession session = sessionOf(kAlice);
                ++ready;
                while (ready.load() < 2) {
                }
                seen[static_cast<size_t>(i)] = ask<S2C_BuyLottery>(session, buy).result;
            });
        }
        for (auto& t : threads)
            t.join();
        std::sort(seen.begin(), seen.end());
        // Both prizes of the box end up owned after two paid rounds; later rounds are refused
        // as all owned, and those must not charge either.
        const int64_t points = app->storage().findUser(alice.uid)->points;
        // The purchase through the port took the first prize, so round 0 draws the second. Rounds
        // 1 to 19 find both owned: two refusals, and the 150 points stay.
        if (seen[0] == kResultOk) {
            // Refused for want of points, or because the first one won the box's last prize.
            EXPECT_TRUE(seen[1] == kResultNoPoints || seen[1] == kResultRefused) << seen[1];
            EXPECT_EQ(points, 50);
        } else {
            EXPECT_EQ(seen, (std::array<int, 2>{kResultRefused, kResultRefused}));
            EXPECT_EQ(points, 150);
        }
    }
    // Twenty more rounds have added one prize and no duplicate.
    EXPECT_EQ(app->storage().rewards(alice.uid).size(), 2u);
}

// The same task result sent twice at once pays once.
TEST_F(HandlerTest, ATaskResultSentTwiceAtOncePaysOnce)
{
    C2S_TaskResult done;
    done.uid = alice.uid;
    done.taskId = 2;
    done.selfUid = bob.uid;
    done.flag = 1;
    // The same gate as in the purchase test. Looking whether the task was done and recording the
    // payment must be one step, or both threads could find it open and be paid.
    std::atomic<int> ready{0};
    std::array<int, 2> seen{};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            GameSession session = sessionOf(kAlice);
            ++ready;
            while (ready.load() < 2) {
            }
            seen[static_cast<size_t>(i)] = ask<S2C_TaskResult>(session, done).result;
        });
    }
    for (auto& t : threads)
        t.join();
    std::sort(seen.begin(), seen.end());
    // The order of arrival is open, so the results are sorted; one is paid, the other refused as a
    // repeat.
    EXPECT_EQ(seen, (std::array<int, 2>{kResultOk, kResultRefused}));
    EXPECT_EQ(app->storage().findUser(alice.uid)->points, config.startPoints + config.taskReward);
}

// A purchase named by the client and sent again (its reply was lost) is answered with the
// first draw and charged once; another name is another purchase.
TEST_F(HandlerTest, ARepeatedPurchaseIdIsAnsweredWithoutASecondCharge)
{
    draw = 0; // every paid purchase wins the first prize still open
    // The rows are steps of one story and not separate cases: points and owned prizes carry over,
    // so their order matters. Points go from 200 to 100 in the first row, stay there through two
    // retries and the wrong box, and reach 0 in the last, which shows that a balance equal to the
    // price is enough.
    struct Case {
        int64_t purchaseId;
        int32_t boxId;
        int result;
        int32_t prize;
        int64_t points; // after it
    };
    const int64_t start = config.startPoints; // 200
    const Case cases[] = {
        {77, 1, kResultOk, 100600006, start - 100},
        {77, 1, kResultOk, 100600006, start - 100}, // the retry: the same draw, no charge
        {77, 1, kResultOk, 100600006, start - 100}, // and once more
        {77, 2, kResultBadRequest, 0, start - 100}, // the name of another box's purchase
        {78, 1, kResultOk, 100710004, start - 200}, // a purchase of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.purchaseId << " box " << c.boxId);
        C2S_BuyLottery buy;
        buy.boxId = c.boxId;
        buy.purchaseId = c.purchaseId;
        const auto reply = ask<S2C_BuyLottery>(alice, buy);
        EXPECT_EQ(reply.result, c.result);
        // The refused row expects 0, so an error must not give away the prize of the first draw.
        EXPECT_EQ(reply.prize.itemId, c.prize);
        EXPECT_EQ(app->storage().findUser(alice.uid)->points, c.points);
        if (c.result == kResultOk) {
            EXPECT_EQ(reply.value, 1);
            EXPECT_EQ(reply.wealth.items.at(0).amount, c.points) << "the points as they are now";
        }
    }
    // Each prize is listed once, so the retries did not add the first one again.
    EXPECT_EQ(app->storage().rewards(alice.uid), (std::vector<int32_t>{100600006, 100710004}));
}

TEST_F(HandlerTest, BoardPagesRunToTheEndWithANegativeCursor)
{
    const int64_t total = app->storage().noteCount(alice.uid);
    // The board must be long enough to need a second page, which the last check of this test asks
    // for.
    ASSERT_GT(total, 10);
    C2S_LoadRoleBoard page;
    page.uid = alice.uid;
    page.cursorA = page.cursorB = page.cursorC = -1;
    std::vector<int64_t> times;
    int pages = 0;
    for (;;) {
        const auto reply = ask<S2C_LoadRoleBoard>(bob, page);
        ASSERT_EQ(reply.result, 0);
        // value5 is the size of the whole board and stays the same on each page, while value4
        // counts the notes still to come after this page.
        EXPECT_EQ(reply.value5, total);
        for (const auto& n : reply.notes)
            times.push_back(n.time);
        ++pages;
        // Bounds the endless loop, in case the cursor never turns negative.
        ASSERT_LT(pages, 10);
        EXPECT_EQ(reply.value4, total - static_cast<int64_t>(times.size()));
        // A negative cursorA is the end mark, and then nothing may be left over.
        if (reply.cursorA < 0) {
            EXPECT_EQ(reply.value4, 0);
            break;
        }
        // cursorB is the number of notes handed out so far. If the first page brought 10 notes of
        // 12, it would be 10 and value4 would be 2.
        EXPECT_EQ(reply.cursorB, static_cast<int32_t>(times.size()));
        page.cursorA = reply.cursorA;
        page.cursorB = reply.cursorB;
    }
    EXPECT_EQ(static_cast<int64_t>(times.size()), total);
    // Read from the back, the times must rise, so the pages together run from newest to oldest.
    // Equal times are allowed.
    EXPECT_TRUE(std::is_sorted(times.rbegin(), times.rend()));
    EXPECT_GE(pages, 2);
}

TEST_F(HandlerTest, ANoteIsWrittenBySessionUserOntoTheNamedBoard)
{
    const int64_t before = app->storage().noteCount(bob.uid);
    // Bob has not looked at his board yet, so all its notes count as new.
    EXPECT_EQ(ask<S2C_NewBoardNum>(bob, withUid<C2S_NewBoardNum>(bob.uid)).count1, static_cast<uint32_t>(before));
    C2S_AddRoleBoard add;
    add.uid = bob.uid;
    // A false name on purpose. The stored note must carry the nickname of Alice's role, not what
    // the request says.
    add.name = "someone else";
    add.image = "http://127.0.0.1/pictures/abc";
    add.text = "来踩踩";
    add.expression = "smile";
    EXPECT_EQ(ask<S2C_AddRoleBoard>(alice, add).result, 0);

    C2S_LoadRoleBoard page;
    page.uid = bob.uid;
    page.cursorA = page.cursorB = page.cursorC = -1;
    // Loading the own board is also what marks it as seen; the counts after it depend on this
    // step.
    const auto board = ask<S2C_LoadRoleBoard>(bob, page);
    ASSERT_FALSE(board.notes.empty());
    EXPECT_EQ(board.notes[0].uid, alice.uid);
    EXPECT_EQ(board.notes[0].name, "小美");
    EXPECT_EQ(board.notes[0].text, "来踩踩");
    // Unlike the name, the picture address is taken over from the request.
    EXPECT_EQ(board.notes[0].image, add.image);
    // Bob has now seen his board; Alice sees nothing new on another's board.
    auto counts = ask<S2C_NewBoardNum>(bob, withUid<C2S_NewBoardNum>(bob.uid));
    EXPECT_EQ(counts.count1, 0u);
    EXPECT_EQ(counts.count2, static_cast<uint32_t>(before + 1));
    EXPECT_EQ(ask<S2C_NewBoardNum>(alice, withUid<C2S_NewBoardNum>(bob.uid)).count1, 0u);
    const auto messages = ask<S2C_LoadRoleMsg>(bob, withUid<C2S_LoadRoleMsg>(bob.uid));
    EXPECT_EQ(messages.messages.at(0).type, 2);
    EXPECT_EQ(messages.messages.at(0).fromUid, alice.uid);

    // The same request again, now for a user who does not exist, so the missing board is the only
    // reason to refuse it.
    add.uid = 999;
    EXPECT_EQ(ask<S2C_AddRoleBoard>(alice, add).result, kResultNotFound);
}

TEST_F(HandlerTest, FriendChangesTouchOnlyTheSessionUsersRelations)
{
    GameSession newcomer{kNewcomer, -1};
    C2S_LoginAndGetUid login;
    login.account = std::to_string(kNewcomer);
    // The newcomer now has a user id but no role. Such a user can neither be added as a friend nor
    // be offered as a hot user below.
    ask<S2C_LoginAndGetUid>(newcomer, login);

    auto list = ask<S2C_LoadFriendList>(alice, withUid<C2S_LoadFriendList>(alice.uid));
    ASSERT_EQ(list.result, 0);
    ASSERT_EQ(list.friends.size(), 4u);
    const auto bobItem = std::find_if(list.friends.begin(), list.friends.end(),
                                      [&](const FriendItem& f) { return f.uid == bob.uid; });
    // Must hold before the iterator is used, as end() points at no entry.
    ASSERT_NE(bobItem, list.friends.end());
    EXPECT_EQ(bobItem->name, "阿杰");
    EXPECT_EQ(bobItem->uin, static_cast<uint32_t>(kBob));
    EXPECT_EQ(bobItem->avatar, config.baseUrl + "/content/animated/avatar_boy.png"); // the seed's animated one

    auto removed = ask<S2C_DeleteFriend>(alice, withUid<C2S_DeleteFriend>(bob.uid));
    EXPECT_EQ(removed.result, 0);
    EXPECT_EQ(removed.uid, bob.uid);
    // A friendship is kept per direction: removing Bob from Alice's list leaves Alice on his.
    EXPECT_FALSE(app->storage().isFriend(alice.uid, bob.uid));
    EXPECT_TRUE(app->storage().isFriend(bob.uid, alice.uid));
    // A second removal is reported as not found rather than passed over as done.
    EXPECT_EQ(ask<S2C_DeleteFriend>(alice, withUid<C2S_DeleteFriend>(bob.uid)).result, kResultNotFound);
    EXPECT_EQ(ask<S2C_AddFriend>(alice, withUid<C2S_AddFriend>(bob.uid)).uid, bob.uid);
    EXPECT_TRUE(app->storage().isFriend(alice.uid, bob.uid));
    EXPECT_EQ(ask<S2C_AddFriend>(alice, withUid<C2S_AddFriend>(alice.uid)).result, kResultRefused);
    EXPECT_EQ(ask<S2C_AddFriend>(alice, withUid<C2S_AddFriend>(newcomer.uid)).result, kResultNotFound);

    // One answer says little about whom the choice leaves out, so it is asked ten times; neither
    // the asker nor a user without a role may come up.
    for (int i = 0; i < 10; ++i) {
        const auto hot = ask<S2C_GetHotUser>(alice, withUid<C2S_GetHotUser>(alice.uid));
        EXPECT_EQ(hot.result, 0);
        EXPECT_NE(hot.uid, alice.uid);
        EXPECT_EQ(hot.user.uid, hot.uid);
        EXPECT_NE(hot.uid, newcomer.uid);
    }
}

TEST_F(HandlerTest, LongListsAreCutToTheNewestEntriesThatFit)
{
    // 150 texts of 200 bytes are 30000 bytes, far more than the 12288 a reply body may have. Even
    // without the other fields, no more than 61 would fit.
    for (int i = 0; i < 150; ++i) {
        Message m;
        m.time = now.load() + i; // newer than the seeded ones
        m.text = std::string(200, 'x');
        m.fromUid = bob.uid;
        m.type = 1;
        // Formatted, not "n" + to_string(i): GCC 12 at -O3 reports an overlapping copy inside
        // the string concatenation (a false positive of that compiler).
        char name[16];
        // The buffer holds any int: the letter, a sign, ten digits and the closing zero are 13
        // bytes.
        std::snprintf(name, sizeof name, "n%d", i);
        m.fromName = name;
        app->storage().addMessage(alice.uid, m);
    }
    LogCapture log;
    auto frame = call(alice, withUid<C2S_LoadRoleMsg>(alice.uid));
    ASSERT_TRUE(frame);
    // Twelve bytes of header plus the limit for the body.
    EXPECT_LE(frame->size(), 12u + 12288u);
    const auto reply = replyOf<S2C_LoadRoleMsg>(*frame);
    EXPECT_EQ(reply.result, 0);
    ASSERT_GT(reply.messages.size(), 10u);
    EXPECT_LT(reply.messages.size(), 150u);
    // The newest entry, i = 149, comes first, so the cut falls on the old end of the list.
    EXPECT_EQ(reply.messages[0].fromName, "n149");
    // The client cannot tell from result 0 that the list was shortened; the log line records it.
    EXPECT_NE(log.all().find("message list of user"), std::string::npos);
}

TEST_F(HandlerTest, BadBodiesAndAbsurdCountsGetTheirReplyWithANonZeroResult)
{
    struct Case {
        const char* what;
        int32_t command;
        std::string body;
        int32_t replyCommand;
    };
    const auto roomBefore = app->storage().room(alice.uid);
    C2S_UpdateRoom tooMany;
    tooMany.uid = alice.uid;
    // The three oversized requests are allowed in all else: own room, own role, an existing board.
    // Only the size can be the reason for refusing them.
    tooMany.items.resize(513);
    C2S_UpdateRole longName;
    longName.role = *app->storage().findRole(alice.uid);
    longName.role.nickname = std::string(65, 'a');
    C2S_AddRoleBoard longText;
    longText.uid = bob.uid;
    longText.text = std::string(1025, 'a');
    // The lengths are passed because a body may contain zero bytes. The literals are split before
    // abc since those letters are hex digits and would be read as part of the escape.
    const std::vector<Case> cases = {
        {"empty body of a required field", 101, "", 2101},
        {"wrong wire type", 101, std::string("\x06\x03" "abc", 5), 2101},
        {"truncated string", 2, std::string("\x06\x20" "abc", 5), 2002},
        {"list longer than the body", 203, std::string("\x00\x02\x19\x00\x7f", 5), 2203},
        {"too many room items", 203, bodyOf(tooMany), 2203},
        {"nickname too long", 104, bodyOf(longName), 2104},
        {"note too long", 901, bodyOf(longText), 2901},
    };
    for (const auto& c : cases) {
        const std::string frame = requestFrameOf(c.command, alice.uid, c.body);
        // Broken bodies cannot be built from a typed request, so the frame goes straight to the
        // handler.
        const auto reply = app->game().handleFrame(alice, frame.data(), static_cast<uint32_t>(frame.size()));
        ASSERT_TRUE(reply) << c.what;
        // The reply command is the request's plus 2000, even if the body could not be read, so the
        // client can match the refusal to what it asked.
        EXPECT_EQ(static_cast<int32_t>(wordAt(*reply, 8)), c.replyCommand) << c.what;
        ASSERT_GT(reply->size(), 12u) << c.what;
        // The result is the first field of these replies: tag 0, a one-byte integer.
        EXPECT_EQ((*reply)[12], '\x00') << c.what;
        // The exact code is left open, as the cases fail for different reasons; only 0 would mean
        // the request was accepted.
        EXPECT_NE((*reply)[13], '\x00') << c.what;
    }
    // A refused body must not be applied in part: neither the oversized room nor the long nickname
    // may have reached storage.
    EXPECT_EQ(app->storage().room(alice.uid), roomBefore);
    EXPECT_EQ(app->storage().findRole(alice.uid)->nickname, "小美");
}

TEST_F(HandlerTest, AnUnknownCommandGetsNoReply)
{
    LogCapture log;
    const std::string frame = requestFrameOf(999, alice.uid, "");
    // The handler returns no frame at all rather than an error reply, so the log line is what
    // tells of the unknown command.
    EXPECT_FALSE(app->game().handleFrame(alice, frame.data(), static_cast<uint32_t>(frame.size())));
    EXPECT_NE(log.all().find("command=999 unknown"), std::string::npos);
}

} // namespace
