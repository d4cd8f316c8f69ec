// Every reply of the dispatch table: a valid reply changes its manager and posts (0, 0, 0); a
// truncated body and a host error post -1 and change nothing; the special rows on their own.
#include "tests/game/dispatch/DispatchTestSupport.h"
#include "tests/game/protocol/FakeHostServices.h"
#include "tests/support/EngineTest.h"

#include "engine/base/MainThread.h"
#include "game/app/EventNames.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/protocol/SocketProxy.h"
#include "game/room/DecorationManager.h"
#include "game/room/RoomDecorationItem.h"
#include "game/dispatch/HostBridge.h"
#include "game/dispatch/ResponseDispatcher.h"
#include "game/protocol/messages/KessaHouseRecords.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/RoleBoardManager.h"
#include "game/scenes/TaskManager.h"

#include <functional>

using namespace dispatch_test;
using namespace KessaHouse;

namespace {

// Builds a table of encoded replies and sends it through the dispatcher in three ways: intact, cut
// short, and replaced by a host failure number. rows() pairs each frame with the event it should
// post and, where a manager can be inspected, a check on that manager. The three loops reset the
// managers, run the row's preparation, start an event recorder and only then dispatch, because the
// managers are singletons shared by all rows. Replies handled on the main thread take effect once
// the queue is drained. The later tests cover what one row cannot show, such as repeated replies,
// refusals and the room and lottery rules.
struct Row {
    int command;
    const char* event;
    std::vector<uint8_t> frame;
    // True when the handler leaves its work in the main-thread queue. For a false row the success
    // loop never drains, so both the event and the manager change must be complete when receive()
    // returns.
    bool onMainThread;
    // True when the manager holds what the valid reply carried.
    std::function<bool()> changed;
    // State the handler builds on, set before each dispatch.
    std::function<void()> prepare = nullptr;
};

// The avatar address is derived from the name, so "ann" gives one ending in ann.png. The check of
// row 2500 spells that address out and must follow if the pattern here changes.
FriendItem friendItem(int64_t uid, const std::string& name, int8_t gender, uint32_t uin)
{
    FriendItem item;
    item.uid = uid;
    item.name = name;
    item.gender = gender;
    item.avatar = "http://pictures/" + name + ".png";
    item.uin = uin;
    return item;
}

// Builds the table afresh on each call, with a block per group so that names such as reply can be
// reused. The carried values must differ from what freshly reset managers hold, because the
// failure loops require changed() to be false: 300 points, for example, cannot be mistaken for the
// 0 after a reset.
std::vector<Row> rows()
{
    std::vector<Row> table;
    {
        S2C_GetResource reply;
        reply.resources["material"] = {{}, 7, "http://lists/material-7.zip"};
        reply.result = 0;
        table.push_back({2001, EVENT_RES_TABLE_LOAD, replyFrame(reply), false, [] {
                             const auto& list = ResTable::getInstance()->getServerResListTable();
                             auto found = list.find("material");
                             // The lookup is compared with end() first because this check also
                             // runs after failed replies, when the reset table has no "material"
                             // entry to read.
                             return found != list.end() && found->second.first == 7 &&
                                    found->second.second == "http://lists/material-7.zip";
                         }});
    }
    {
        S2C_LoginAndGetUid reply;
        reply.hasRole = true;
        reply.uid = 2;
        table.push_back({2002, EVENT_GET_UID, replyFrame(reply), false, [] {
                             return CharacterManager::getInstance()->getOwnUserId() == 2 &&
                                    CharacterManager::getInstance()->getHasRole();
                         }});
    }
    {
        S2C_CreateRole reply;
        reply.role.uid = 2;
        reply.role.nickname = "ann";
        // The wealth entry whose middle number is 0 supplies the points, here 120. Row 2101 adds a
        // second entry, numbered 1 with amount 5, and still expects 77, so the entries are neither
        // summed nor is the last one taken.
        reply.wealth.items.push_back({{}, 0, 120});
        table.push_back({2100, EVENT_ROLE_CREATE, replyFrame(reply), true, [] {
                             CharacterManager* characters = CharacterManager::getInstance();
                             return characters->getHasRole() && characters->getModelByID(2) &&
                                    characters->getPoints() == 120 && characters->getRoleInfo(2).nickname == "ann";
                         }});
    }
    {
        S2C_LoadRole reply;
        reply.role.uid = 2;
        reply.wealth.items.push_back({{}, 0, 77});
        reply.wealth.items.push_back({{}, 1, 5});
        table.push_back({2101, EVENT_ROLE_LOAD, replyFrame(reply), true, [] {
                             CharacterManager* characters = CharacterManager::getInstance();
                             // Loading a role adds the model and sets the points but leaves the
                             // role flag clear, unlike creating one in row 2100. The check
                             // therefore depends on the reset before the row: a flag left over
                             // from 2002 or 2100 would make it fail.
                             return characters->getModelByID(2) && characters->getPoints() == 77 &&
                                    !characters->getHasRole();
                         }});
    }
    {
        S2C_LoadOtherRole reply;
        reply.role.uid = 5;
        reply.role.nickname = "bo";
        table.push_back({2103, EVENT_FRIEND_ROLE_LOAD, replyFrame(reply), true,
                         [] { return CharacterManager::getInstance()->getModelByID(5) != nullptr; }});
    }
    {
        // The two items share the received instance number 9, so finding indexes 0 and 1
        // afterwards proves that the room numbers them itself. Their rotations, 7 and 4, cover a
        // value outside the accepted range, which falls back to Rotation0, and one inside it,
        // which gives Rotation90.
        Protocol_FurnitureItem chair{{}, 9, 200001, 3, 4, 150, 7, 0, 0};
        Protocol_FurnitureItem second{{}, 9, 200001, 5, 6, 0, 4, 0, 0};
        S2C_LoadRoleRoom reply;
        reply.items = {chair, second};
        reply.rewards.items.push_back({{}, 300001});
        table.push_back({2200, EVENT_ROOM_LOAD, replyFrame(reply), false, [] {
                             const RoomItemList items = DecorationManager::getInstance()->getRoomItems();
                             // The size is tested before either element is read, since after a
                             // failed reply the room is empty and items[0] would not exist.
                             if (items.size() != 2) return false;
                             const auto& first = *items[0];
                             const auto& next = *items[1];
                             // Rotation 7 is none of 2..5: 2; height 150 / 100; instance numbers
                             // the room's own, not the received 9.
                             return first.getId() == 200001 && first.getItemIndex() == 0 && next.getItemIndex() == 1 &&
                                    first.getRotation() == Rotation0 && next.getRotation() == Rotation90 &&
                                    first.getPosition().x == 3 && first.getPosition().y == 4 &&
                                    first.getPosition().z == 1.5f;
                         }});
    }
    // Adds a row without a manager check, so the loops test just its event and result. The lambda
    // captures the local table by reference and is usable only inside rows(); main defaults to
    // false, and a handler that posts later must pass true, as 2104 does.
    auto plain = [&](int command, const char* event, std::vector<uint8_t> frame, bool main = false) {
        table.push_back({command, event, std::move(frame), main, nullptr});
    };
    {
        S2C_ChangeDecoration reply;
        reply.changes.push_back({{}, 1, {{}, 0, 10001, 0}});
        plain(2102, EVENT_ROLE_DECO, replyFrame(reply));
    }
    plain(2104, EVENT_ROLE_UPDATE, replyFrame(S2C_UpdateRole{}), true);
    plain(2105, EVENT_UPDATE_H5, replyFrame(S2C_UpdateH5{}));
    {
        S2C_ChangeFurniture reply;
        reply.changes.push_back({{}, 1, {{}, 0, 200, 3, 4, 0, 2, 0, 0}});
        plain(2201, EVENT_ROOM_DECO, replyFrame(reply));
    }
    plain(2203, EVENT_ROOM_UPDATE, replyFrame(S2C_UpdateRoom{}));
    {
        S2C_GetTask reply;
        // The timing value picks the destination: 0 fills the in-room list checked here, while 1
        // goes to the timing list, which BoardPagesAppendAndTimedTasksGoToTheirList covers.
        reply.timing = 0;
        reply.taskIds = {3, 4};
        table.push_back({2401, EVENT_TASK_LOAD, replyFrame(reply), true, [] {
                             const TaskManager* tasks = TaskManager::getInstance();
                             return tasks->hasInroomTasksArrived() &&
                                    tasks->getInroomTasks() == std::vector<uint16_t>{3, 4};
                         }});
    }
    {
        S2C_GetTaskStat reply;
        reply.uid = 2;
        reply.progress[5] = {1, 2};
        table.push_back({2403, EVENT_TASK_STAT, replyFrame(reply), false, [] {
                             const auto& progress = TaskManager::getInstance()->getProgress();
                             // count() guards at(), which throws for a missing key; after a failed
                             // reply the progress map has no entry 5.
                             return progress.count(5) && progress.at(5) == std::vector<uint16_t>{1, 2};
                         }});
    }
    {
        S2C_LoadFriendList reply;
        reply.friends = {friendItem(3, "ann", 1, 10003), friendItem(4, "bo", 0, 10004)};
        table.push_back({2500, EVENT_FRIEND_LOAD, replyFrame(reply), false, [] {
                             const auto& friends = FriendManager::getInstance()->getFriends();
                             return friends.size() == 2 && friends[0]->getName() == "ann" &&
                                    friends[0]->getGender() == 1 && friends[0]->getUin() == 10003 &&
                                    friends[0]->getAvatar() == "http://pictures/ann.png" &&
                                    friends[1]->getUid() == 4;
                         }});
    }
    {
        S2C_AddFriend reply;
        reply.uid = 5;
        plain(2501, EVENT_FRIEND_ADD, replyFrame(reply));
        S2C_DeleteFriend removed;
        removed.uid = 5;
        plain(2502, EVENT_FRIEND_DELTE, replyFrame(removed));
    }
    {
        S2C_GetHotUser reply;
        reply.uid = 9;
        // The uin 10009 exists only inside the nested user, so finding it in the manager shows
        // that the user record was read as well as the outer uid.
        reply.user = friendItem(9, "cy", 1, 10009);
        table.push_back({2503, EVENT_GET_HOT_USER, replyFrame(reply), false, [] {
                             return FriendManager::getInstance()->getHotUserID() == 9 &&
                                    FriendManager::getInstance()->getHotUserIn() == 10009;
                         }});
    }
    plain(2601, EVENT_ROLE_SIGN, replyFrame(S2C_RoleSign{}));
    plain(2703, EVENT_MSG_READ, replyFrame(S2C_ReadRoleMsg{}));
    {
        S2C_LoadRoleBoard reply;
        LeaveWord note;
        note.uid = 4;
        note.name = "bo";
        note.time = 1700000000;
        note.image = "http://pictures/p.png";
        note.text = "hello";
        // Some fields come back under other names: mark 1 is read as the item's gender and image
        // as its photoUrl. Of the two trailing numbers, value5 (41) is what both getThirdValue()
        // and getTotal() return; value4 is sent but not checked.
        note.mark = 1;
        reply.notes = {note};
        reply.cursorA = 17;
        reply.cursorB = 18;
        reply.value4 = 2;
        reply.value5 = 41;
        table.push_back({2900, EVENT_LOAD_ROLE_BOARD, replyFrame(reply), false, [] {
                             RoleBoardManager* board = RoleBoardManager::getInstance();
                             const RoleBoardItem* item = board->getBoardItemByIndex(0);
                             // The board size is compared before item is dereferenced. On the
                             // failure paths the board is empty, so the pointer fetched for index
                             // 0 must not be used until the size is known to be 1.
                             return board->getRoleBoardSize() == 1 && item->uid == 4 && item->name == "bo" &&
                                    item->time == 1700000000 && item->text == "hello" && item->gender == 1 &&
                                    item->photoUrl == "http://pictures/p.png" && board->getCursorA() == 17 &&
                                    board->getCursorB() == 18 && board->getThirdValue() == 41 &&
                                    board->getTotal() == 41;
                         }});
    }
    plain(2901, EVENT_ADD_ROLE_BOARD, replyFrame(S2C_AddRoleBoard{}));
    plain(2902, EVENT_BOARD_READ, replyFrame(S2C_ReadRoleBoard{}));
    {
        S2C_NewBoardNum reply;
        reply.count1 = 2;
        reply.count2 = 9;
        table.push_back({2903, EVENT_NEW_BOARD_NUM, replyFrame(reply), false, [] {
                             return RoleBoardManager::getInstance()->getNewCount() == 2 &&
                                    RoleBoardManager::getInstance()->getAllCount() == 9;
                         }});
    }
    {
        S2C_TaskResult reward;
        // The balance replaces the points directly, without a wealth list. Row 2800 does the same
        // with 410.
        reward.balance = 300;
        table.push_back({2402, EVENT_TASK_REWARD, replyFrame(reward), false,
                         [] { return CharacterManager::getInstance()->getPoints() == 300; }});
        S2C_LoadRoleSign sign;
        sign.signCount = 4;
        sign.signFlag = true;
        table.push_back({2600, EVENT_LOAD_ROLE_SIGN, replyFrame(sign), false, [] {
                             return CharacterManager::getInstance()->getSignInState().signCount == 4 &&
                                    CharacterManager::getInstance()->getSignInState().signFlag;
                         }});
        S2C_LoadRoleMsg messages;
        Message message;
        message.text = "hi";
        message.fromUid = 3;
        messages.messages = {message};
        table.push_back({2700, EVENT_MSG_LOAD, replyFrame(messages), false, [] {
                             const auto& list = CharacterManager::getInstance()->getMessages();
                             return list.size() == 1 && list[0].text == "hi";
                         }});
        S2C_NewMsgNum count;
        count.count = 6;
        table.push_back({2704, EVENT_NEW_MSG_NUM, replyFrame(count), false,
                         [] { return CharacterManager::getInstance()->getNewMessageCount() == 6; }});
        S2C_UpdateRoleNote note;
        note.balance = 410;
        table.push_back({2800, EVENT_UPDATE_ROLE_NOTE, replyFrame(note), false,
                         [] { return CharacterManager::getInstance()->getPoints() == 410; }});
        S2C_LoadRoleNote feed;
        feed.stamp = 5;
        feed.content = "smile#wave#hello";
        // Held in a named variable, unlike its neighbours, because prepare has to be filled in
        // before the row is copied into the table.
        Row row{2801, EVENT_LOAD_ROLE_NOTE, replyFrame(feed), false, [] {
                    CharacterModel* model = CharacterManager::getInstance()->getModelByID(5);
                    return model && model->getKessaFeed() == "smile#wave#hello";
                }};
        // The feed is stored on an existing character model, so model 5 has to be there before the
        // reply arrives. It is added anew for each dispatch because resetManagers() destroys the
        // manager holding it. On the failure paths the model exists but its feed differs, so
        // changed() is still false.
        row.prepare = [] {
            Protocol_RoleInfo role;
            role.uid = 5;
            CharacterManager::getInstance()->addCharacterModel(role);
        };
        table.push_back(row);
        S2C_GetLotteryList boxes;
        stLotteryItem box;
        box.boxId = 8;
        box.name = "box";
        boxes.boxes.items = {box};
        boxes.wealth.items.push_back({{}, 0, 55});
        table.push_back({3000, EVENT_GET_LOTTERY_LIST, replyFrame(boxes), false, [] {
                             const auto& list = CharacterManager::getInstance()->getGiftBoxes();
                             return list.size() == 1 && list[0].boxId == 8 && CharacterManager::getInstance()->getPoints() == 55;
                         }});
    }
    return table;
}

// The same frame with a body one byte short, length word adjusted, so it cannot decode.
std::vector<uint8_t> truncated(std::vector<uint8_t> frame)
{
    // A frame of 12 bytes or fewer keeps its size, so the cut takes a byte of the body and never
    // one of the bytes in front of it.
    if (frame.size() > 12) frame.pop_back();
    const uint32_t total = static_cast<uint32_t>(frame.size());
    // Writes the new total as four bytes, highest first, by shifting 24, 16, 8 and 0 bits. A
    // 300-byte frame becomes 299 bytes, 0x12B, stored as 00 00 01 2B. Without this the length word
    // would disagree with the data, and the test would exercise framing instead of decoding.
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<uint8_t>(total >> (24 - 8 * i));
    return frame;
}

// Gives each test empty managers and one way in for frames. The reset runs after the base SetUp
// and again before the base TearDown, so the managers are cleared while the engine fixture is up
// and nothing leaks into other tests of the same process.
class ResponseDispatchTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        resetManagers();
    }
    void TearDown() override
    {
        resetManagers();
        EngineTest::TearDown();
    }
    // Five managers are destroyed, which invalidates pointers and references taken from them
    // earlier; fetch them again through getInstance(). The decoration manager stays alive and just
    // has its room emptied. A new row that touches another singleton needs that singleton reset
    // here too, or its check may pass on leftovers.
    static void resetManagers()
    {
        ResTable::destroyInstance();
        FriendManager::destroyInstance();
        RoleBoardManager::destroyInstance();
        TaskManager::destroyInstance();
        CharacterManager::destroyInstance();
        DecorationManager::getInstance()->clearAllItemsFromRoom();
    }
    static void receive(const std::vector<uint8_t>& frame)
    {
        // Takes the same entry as data handed over by the host, so the frame is parsed, its
        // command looked up and its body decoded before a handler applies it. Rows not marked for
        // the main thread have finished when this returns.
        hostbridge::setReceiveData("lc.network.util", frame.data(), frame.size());
    }
};

TEST_F(ResponseDispatchTest, EveryRowAppliesItsReplyAndPostsSuccess)
{
    // The range-based loop keeps the temporary vector from rows() alive until it ends, so the
    // reference to each row stays valid. SCOPED_TRACE adds the command number to any failure
    // message, which is how a failing row is identified.
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.command);
        resetManagers();
        if (row.prepare) row.prepare();
        // Created anew for every row and after the preparation, so the count starts at zero. It
        // must exist before the frame is received, because handlers off the main-thread queue post
        // during that call.
        EventRecorder events({row.event});
        ASSERT_TRUE(ResponseDispatcher::getInstance()->hasHandler(row.command));
        receive(row.frame);
        if (row.onMainThread) {
            EXPECT_TRUE(events.seen.empty()) << "a main-thread handler posts one frame later";
            if (row.changed) {
            // Not just the event but the manager change itself has to wait for the queue; a
            // handler that stored its data at once and posted later would fail here.
            EXPECT_FALSE(row.changed());
        }
            engine::drainMainThreadQueue();
        }
        // Exactly one event is required, so a handler that posts twice fails as well. This is an
        // ASSERT because the lines below read seen[0].
        ASSERT_EQ(events.seen.size(), 1u);
        EXPECT_EQ(events.seen[0].info.result, 0);
        EXPECT_EQ(events.seen[0].info.errorCode, 0);
        EXPECT_EQ(events.seen[0].info.extra, 0);
        if (row.changed) {
            EXPECT_TRUE(row.changed());
        }
    }
}

TEST_F(ResponseDispatchTest, TruncatedBodyPostsFailureAndChangesNothing)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.command);
        resetManagers();
        if (row.prepare) row.prepare();
        EventRecorder events({row.event});
        receive(truncated(row.frame));
        // Drained for every row, so this test accepts a decoding failure posted at once or from
        // the queue, and would also count a second, late post.
        engine::drainMainThreadQueue();
        ASSERT_EQ(events.seen.size(), 1u);
        EXPECT_EQ(events.seen[0].info.result, -1);
        // The error code stays 0 when the reply cannot be decoded. A non-zero code comes from the
        // host, so a listener can tell the two kinds of failure apart.
        EXPECT_EQ(events.seen[0].info.errorCode, 0);
        if (row.changed) {
            EXPECT_FALSE(row.changed());
        }
    }
}

TEST_F(ResponseDispatchTest, HostErrorPostsItsCodeAtOnceAndChangesNothing)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.command);
        resetManagers();
        if (row.prepare) row.prepare();
        EventRecorder events({row.event});
        // Failures are reported under the request number, which is 2000 below the reply command:
        // 2101 fails as 101 and 3000 as 1000. The 549 is passed through and must reach the event
        // unchanged.
        hostbridge::dispatchWithNumber(row.command - 2000, 549);
        ASSERT_EQ(events.seen.size(), 1u) << "failures are posted at once, main-thread handlers included";
        EXPECT_EQ(events.seen[0].info.result, -1);
        EXPECT_EQ(events.seen[0].info.errorCode, 549);
        EXPECT_EQ(events.seen[0].info.extra, 0);
        // The first check proves the failure did not wait for the queue; draining and counting
        // again proves that nothing was queued besides it.
        engine::drainMainThreadQueue();
        EXPECT_EQ(events.seen.size(), 1u);
        if (row.changed) {
            EXPECT_FALSE(row.changed());
        }
    }
}

TEST_F(ResponseDispatchTest, NonZeroResultIsARefusal)
{
    S2C_LoadFriendList reply;
    reply.friends = {friendItem(3, "ann", 1, 10003)};
    // The frame decodes correctly and carries a friend, yet a result other than 0 makes it a
    // failure. The 4 itself is not handed on: listeners see -1 with error code 0, and the friend
    // is not stored.
    reply.result = 4;
    EventRecorder events({EVENT_FRIEND_LOAD});
    receive(replyFrame(reply));
    ASSERT_EQ(events.seen.size(), 1u);
    EXPECT_EQ(events.seen[0].info.result, -1);
    EXPECT_EQ(events.seen[0].info.errorCode, 0);
    EXPECT_TRUE(FriendManager::getInstance()->getFriends().empty());
}

TEST_F(ResponseDispatchTest, LoginEventAndUnknownCommands)
{
    EventRecorder events({EVENT_USER_LOGIN, EVENT_ROLE_LOAD});
    // Login has no reply frame in this test; the number alone decides. Code 0 posts (0, 0) and any
    // failure code, here 5, posts -1 with that code.
    ResponseDispatcher::getInstance()->dispatchWithNum(10, 0);
    ResponseDispatcher::getInstance()->dispatchWithNum(10, 5);
    ASSERT_EQ(events.seen.size(), 2u);
    EXPECT_EQ(events.seen[0].info.result, 0);
    EXPECT_EQ(events.seen[0].info.errorCode, 0);
    EXPECT_EQ(events.seen[1].info.result, -1);
    EXPECT_EQ(events.seen[1].info.errorCode, 5);

    // Commands without a row are ignored, as frames and as failures.
    receive(frameOf(2999, {}));
    // 999 is the request number matching reply 2999, so the same unknown command is tried on both
    // paths. EVENT_ROLE_LOAD is recorded too, to notice an unrelated event being posted.
    ResponseDispatcher::getInstance()->dispatchWithNum(999, 3);
    EXPECT_EQ(events.seen.size(), 2u);
}

TEST_F(ResponseDispatchTest, HeartBeatDataReportAndUpdateInfoPostNothing)
{
    EventRecorder events({EVENT_HEART_BEAT, EVENT_GET_UPDATE_INFO, EVENT_USER_LOGIN});
    receive(frameOf(2000, {}));
    receive(replyFrame(S2C_DataReport{}));
    // The data report stays silent for a valid body, a broken one and, in the next call, a host
    // failure, so its failures cannot be observed through these events.
    receive(truncated(replyFrame(S2C_DataReport{})));
    ResponseDispatcher::getInstance()->dispatchWithNum(4, 549);
    receive(frameOf(2003, {}));
    EXPECT_TRUE(events.seen.empty());
}

TEST_F(ResponseDispatchTest, FriendListReplacesTheWholeList)
{
    S2C_LoadFriendList first;
    first.friends = {friendItem(3, "ann", 1, 10003), friendItem(4, "bo", 0, 10004)};
    receive(replyFrame(first));
    S2C_LoadFriendList second;
    second.friends = {friendItem(7, "di", 0, 10007)};
    receive(replyFrame(second));
    // No drain is needed before reading, since row 2500 is handled inside receive(). One entry,
    // uid 7, remains of the three received: the second reply replaces and does not merge.
    const auto& friends = FriendManager::getInstance()->getFriends();
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends[0]->getUid(), 7);
}

TEST_F(ResponseDispatchTest, BoardPagesAppendAndTimedTasksGoToTheirList)
{
    S2C_LoadRoleBoard page;
    // Two default notes, sent twice in identical pages, give four items. Pages are appended
    // without dropping duplicates, the opposite of the friend list.
    page.notes.resize(2);
    page.cursorA = -1;
    page.cursorB = -1;
    receive(replyFrame(page));
    receive(replyFrame(page));
    EXPECT_EQ(RoleBoardManager::getInstance()->getRoleBoardSize(), 4u);
    // Asking also clears the count: the first call returns the 4 items added since the last
    // question and the second returns 0. A further call placed before these lines would change
    // their result.
    EXPECT_EQ(RoleBoardManager::getInstance()->hasNewAddItems(), 4);
    EXPECT_EQ(RoleBoardManager::getInstance()->hasNewAddItems(), 0);

    S2C_GetTask timed;
    timed.timing = 1;
    timed.taskIds = {8};
    receive(replyFrame(timed));
    // Task replies are applied from the main-thread queue, so without the drain the timing list
    // would still be empty.
    engine::drainMainThreadQueue();
    EXPECT_EQ(TaskManager::getInstance()->getTimingTasks(), std::vector<uint16_t>{8});
    EXPECT_FALSE(TaskManager::getInstance()->hasInroomTasksArrived());
}

TEST_F(ResponseDispatchTest, RoleLoadWithoutTheRoleStillAddsADefaultModel)
{
    EventRecorder events({EVENT_ROLE_LOAD});
    // A body holding only the result 0 (the update reply's one field has the same tag).
    receive(frameOf(2101, bodyOf(S2C_UpdateRole{})));
    engine::drainMainThreadQueue();
    ASSERT_EQ(events.seen.size(), 1u);
    EXPECT_EQ(events.seen[0].info.result, 0);
    // A role missing from the body is treated as a default role with uid 0, and its model is added
    // under that id. The reply counts as a success, so callers cannot take result 0 as proof that
    // a role was sent.
    EXPECT_NE(CharacterManager::getInstance()->getModelByID(0), nullptr) << "the default role's model";
    EXPECT_EQ(CharacterManager::getInstance()->getPoints(), 0) << "no wealth list: the points stay";
}

TEST_F(ResponseDispatchTest, HostErrorOnRoleLoadTouchesNothing)
{
    // Points are set to 9 so that a failure handler that zeroed them would be noticed. The missing
    // model 0 at the end is the counterpart of the previous test: a default role is made from a
    // decoded reply, not from a host error.
    CharacterManager::getInstance()->setPoints(9);
    EventRecorder events({EVENT_ROLE_LOAD});
    ResponseDispatcher::getInstance()->dispatchWithNum(101, 3);
    ASSERT_EQ(events.seen.size(), 1u);
    EXPECT_EQ(events.seen[0].info.result, -1);
    EXPECT_EQ(events.seen[0].info.errorCode, 3);
    EXPECT_EQ(events.seen[0].info.extra, 0);
    engine::drainMainThreadQueue();
    EXPECT_EQ(events.seen.size(), 1u);
    EXPECT_EQ(CharacterManager::getInstance()->getPoints(), 9);
    EXPECT_EQ(CharacterManager::getInstance()->getModelByID(0), nullptr);
}

TEST_F(ResponseDispatchTest, EmptyRoomClearsTheRoomAndRewardsGoOnlyToTheOwnRoom)
{
    // The fake host and the socket callback are in place before loadRoom(), whose success the test
    // asserts. The own user id is 2, which makes room 7 a friend's and room 2 the own one.
    FakeHostServices host;
    host::setServices(&host);
    hostbridge::setNativeSocketCallback();
    CharacterManager::getInstance()->setOwnUserId(2);
    DecorationManager::getInstance()->addItemToRoom(
        RoomDecorationItem::create(200001, 0, Rotation0, RoomDecorationItem::Position{}));
    ResTable::getInstance()->addMyReward(111, -1);

    S2C_LoadRoleRoom friendsRoom;
    friendsRoom.rewards.items.push_back({{}, 300001});
    friendsRoom.rewards.items.push_back({{}, 300002});
    // The same reply is received twice in this test with different outcomes, because the room
    // asked for last decides whether its rewards count. The request must therefore come before the
    // frame: 7 keeps reward 111, 2 replaces it with 300001 and 300002.
    ASSERT_TRUE(SocketProxy::getInstance()->loadRoom(7));
    EventRecorder events({EVENT_ROOM_LOAD});
    receive(replyFrame(friendsRoom));
    ASSERT_EQ(events.seen.size(), 1u);
    EXPECT_EQ(events.seen[0].info.result, 0);
    EXPECT_TRUE(DecorationManager::getInstance()->getRoomItems().empty());
    EXPECT_TRUE(ResTable::getInstance()->isMyReward(111)) << "a friend's room leaves the own rewards alone";
    EXPECT_FALSE(ResTable::getInstance()->isMyReward(300001));

    ASSERT_TRUE(SocketProxy::getInstance()->loadRoom(2));
    receive(replyFrame(friendsRoom));
    EXPECT_FALSE(ResTable::getInstance()->isMyReward(111)) << "the own room replaces the list";
    EXPECT_TRUE(ResTable::getInstance()->isMyReward(300001));
    // Added without a priority of their own, they rank in the order received.
    EXPECT_EQ(ResTable::getInstance()->getMyRewardPriority(300001), 0);
    EXPECT_EQ(ResTable::getInstance()->getMyRewardPriority(300002), 1);

    S2C_LoadRoleRoom refused;
    refused.result = 3;
    DecorationManager::getInstance()->addItemToRoom(
        RoomDecorationItem::create(200001, 0, Rotation0, RoomDecorationItem::Position{}));
    receive(replyFrame(refused));
    EXPECT_EQ(events.seen.back().info.result, -1);
    EXPECT_EQ(DecorationManager::getInstance()->getRoomItems().size(), 1u) << "a refusal keeps the room";
    // Undoes the setup before host goes out of scope. It is a local object, so leaving its address
    // registered would give later tests a dangling pointer.
    SocketProxy::getInstance()->registerCallback(nullptr);
    host::setServices(nullptr);
}

TEST_F(ResponseDispatchTest, LotteryPostsThePurchaseThenThePoints)
{
    EventRecorder events({EVENT_BUY_LOTTERY, EVENT_WEALTH_LOAD});
    S2C_BuyLottery won;
    won.value = 4;
    won.prize.itemId = 200003;
    won.wealth.items.push_back({{}, 0, 90});
    receive(replyFrame(won));
    ASSERT_EQ(events.seen.size(), 2u);
    EXPECT_EQ(events.seen[0].name, EVENT_BUY_LOTTERY);
    // One frame yields two events, and the order matters: listeners hear of the purchase first and
    // of the new points second.
    EXPECT_EQ(events.seen[1].name, EVENT_WEALTH_LOAD);
    EXPECT_EQ(events.seen[0].info.result, 0);
    EXPECT_EQ(CharacterManager::getInstance()->getPoints(), 90);
    EXPECT_EQ(CharacterManager::getInstance()->getLastLotteryReply().prize.itemId, 200003);

    // Refused or broken: the purchase event still reports success, the stored reply tells.
    S2C_BuyLottery poor = won;
    poor.result = 2;
    // An amount other than 90 makes the check below meaningful: had the refused reply's wealth
    // been applied, the points would have dropped to 1. The missing fourth event shows that no
    // wealth change is announced either.
    poor.wealth.items[0].amount = 1;
    receive(replyFrame(poor));
    ASSERT_EQ(events.seen.size(), 3u);
    EXPECT_EQ(events.seen[2].name, EVENT_BUY_LOTTERY);
    EXPECT_EQ(events.seen[2].info.result, 0);
    EXPECT_EQ(CharacterManager::getInstance()->getLastLotteryReply().result, 2);
    EXPECT_EQ(CharacterManager::getInstance()->getPoints(), 90);

    // An empty body is no failure here, unlike in the table's rows; it still posts one purchase
    // event with result 0.
    receive(frameOf(3001, {}));
    ASSERT_EQ(events.seen.size(), 4u);
    EXPECT_EQ(events.seen[3].info.result, 0);

    // 1001 is the request number of reply 3001. A host error is the one case in this test where
    // the purchase event itself carries -1.
    ResponseDispatcher::getInstance()->dispatchWithNum(1001, 527);
    ASSERT_EQ(events.seen.size(), 5u);
    EXPECT_EQ(events.seen[4].info.result, -1);
    EXPECT_EQ(events.seen[4].info.errorCode, 527);
}

} // namespace
