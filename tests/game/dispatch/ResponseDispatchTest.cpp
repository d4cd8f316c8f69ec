// Every reply of the dispatch table: a valid reply changes its manager and posts (0, 0, 0); a
// truncated body and a host error post -1 and change nothing; the special rows on their own.
#include "tests/game/dispatch/DispatchTestSupport.h"
#include "tests/support/EngineTest.h"

#include "engine/base/MainThread.h"
#include "game/app/EventNames.h"
#include "game/catalogue/ResTable.h"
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

struct Row {
    int command;
    const char* event;
    std::vector<uint8_t> frame;
    bool onMainThread;
    // True when the manager holds what the valid reply carried.
    std::function<bool()> changed;
};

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
                             return found != list.end() && found->second.first == 7 &&
                                    found->second.second == "http://lists/material-7.zip";
                         }});
    }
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
        note.mark = 1;
        reply.notes = {note};
        reply.cursorA = 17;
        reply.cursorB = 18;
        reply.value4 = 2;
        reply.value5 = 41;
        table.push_back({2900, EVENT_LOAD_ROLE_BOARD, replyFrame(reply), false, [] {
                             RoleBoardManager* board = RoleBoardManager::getInstance();
                             const RoleBoardItem* item = board->getBoardItemByIndex(0);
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
    return table;
}

// The same frame with a body one byte short, length word adjusted, so it cannot decode.
std::vector<uint8_t> truncated(std::vector<uint8_t> frame)
{
    if (frame.size() > 12) frame.pop_back();
    const uint32_t total = static_cast<uint32_t>(frame.size());
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<uint8_t>(total >> (24 - 8 * i));
    return frame;
}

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
    static void resetManagers()
    {
        ResTable::destroyInstance();
        FriendManager::destroyInstance();
        RoleBoardManager::destroyInstance();
        TaskManager::destroyInstance();
    }
    static void receive(const std::vector<uint8_t>& frame)
    {
        hostbridge::setReceiveData("lc.network.util", frame.data(), frame.size());
    }
};

TEST_F(ResponseDispatchTest, EveryRowAppliesItsReplyAndPostsSuccess)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.command);
        resetManagers();
        EventRecorder events({row.event});
        ASSERT_TRUE(ResponseDispatcher::getInstance()->hasHandler(row.command));
        receive(row.frame);
        if (row.onMainThread) {
            EXPECT_TRUE(events.seen.empty()) << "a main-thread handler posts one frame later";
            if (row.changed) {
            EXPECT_FALSE(row.changed());
        }
            engine::drainMainThreadQueue();
        }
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
        EventRecorder events({row.event});
        receive(truncated(row.frame));
        engine::drainMainThreadQueue();
        ASSERT_EQ(events.seen.size(), 1u);
        EXPECT_EQ(events.seen[0].info.result, -1);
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
        EventRecorder events({row.event});
        hostbridge::dispatchWithNumber(row.command - 2000, 549);
        ASSERT_EQ(events.seen.size(), 1u) << "failures are posted at once, main-thread handlers included";
        EXPECT_EQ(events.seen[0].info.result, -1);
        EXPECT_EQ(events.seen[0].info.errorCode, 549);
        EXPECT_EQ(events.seen[0].info.extra, 0);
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
    ResponseDispatcher::getInstance()->dispatchWithNum(10, 0);
    ResponseDispatcher::getInstance()->dispatchWithNum(10, 5);
    ASSERT_EQ(events.seen.size(), 2u);
    EXPECT_EQ(events.seen[0].info.result, 0);
    EXPECT_EQ(events.seen[0].info.errorCode, 0);
    EXPECT_EQ(events.seen[1].info.result, -1);
    EXPECT_EQ(events.seen[1].info.errorCode, 5);

    // Commands without a row are ignored, as frames and as failures.
    receive(frameOf(2999, {}));
    ResponseDispatcher::getInstance()->dispatchWithNum(999, 3);
    EXPECT_EQ(events.seen.size(), 2u);
}

TEST_F(ResponseDispatchTest, HeartBeatDataReportAndUpdateInfoPostNothing)
{
    EventRecorder events({EVENT_HEART_BEAT, EVENT_GET_UPDATE_INFO, EVENT_USER_LOGIN});
    receive(frameOf(2000, {}));
    receive(replyFrame(S2C_DataReport{}));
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
    const auto& friends = FriendManager::getInstance()->getFriends();
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends[0]->getUid(), 7);
}

TEST_F(ResponseDispatchTest, BoardPagesAppendAndTimedTasksGoToTheirList)
{
    S2C_LoadRoleBoard page;
    page.notes.resize(2);
    page.cursorA = -1;
    page.cursorB = -1;
    receive(replyFrame(page));
    receive(replyFrame(page));
    EXPECT_EQ(RoleBoardManager::getInstance()->getRoleBoardSize(), 4u);
    EXPECT_EQ(RoleBoardManager::getInstance()->hasNewAddItems(), 4);
    EXPECT_EQ(RoleBoardManager::getInstance()->hasNewAddItems(), 0);

    S2C_GetTask timed;
    timed.timing = 1;
    timed.taskIds = {8};
    receive(replyFrame(timed));
    engine::drainMainThreadQueue();
    EXPECT_EQ(TaskManager::getInstance()->getTimingTasks(), std::vector<uint16_t>{8});
    EXPECT_FALSE(TaskManager::getInstance()->hasInroomTasksArrived());
}

} // namespace
