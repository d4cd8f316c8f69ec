// The reply table and the handlers of replies that fill the catalogue, friend, board and task
// state; each posts the event of its row. The role and room replies are in files of their own.
#include "game/dispatch/ResponseDispatcher.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/account/SystemInfo.h"
#include "game/app/EventNames.h"
#include "game/catalogue/ResTable.h"
#include "game/dispatch/ReplyDecode.h"
#include "game/protocol/messages/KessaHouseRecords.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/RoleBoardManager.h"
#include "game/scenes/TaskManager.h"

using namespace KessaHouse;

namespace {

// Routes each reply to the handler for its command, stores what the reply brings in the manager
// concerned and announces the outcome as an event. Received frames enter through dispatch and host
// failures through dispatchWithNum; both look up the same table. Most handlers here leave error
// checks and decoding to handleReply, which runs the handler's lambda only on a good reply and
// posts the success event after it. Listeners can therefore read the new state from the managers
// when the event arrives.
Friend* makeFriend(const FriendItem& item)
{
    Friend* made = Friend::create(item.uid, item.name, item.gender, item.uin);
    made->setAvatar(item.avatar);
    return made;
}

} // namespace

ResponseDispatcher* ResponseDispatcher::getInstance()
{
    // Built on the first call, which also fills the handler table once.
    static ResponseDispatcher instance;
    return &instance;
}

ResponseDispatcher::ResponseDispatcher()
{
    // Keys are request numbers plus 2000, so 2103 answers request 103. A new reply needs a row
    // here, as a command without one is dropped.
    handlers_ = {
        {2000, &ResponseDispatcher::dispatchHeartBeat},
        {2001, &ResponseDispatcher::dispatchResTableLoad},
        {2002, &ResponseDispatcher::dispatchGetUid},
        {2003, &ResponseDispatcher::dispatchGetUpdateInfo},
        {2004, &ResponseDispatcher::dispatchDataReport},
        {2010, &ResponseDispatcher::dispatchLoginEvent},
        {2100, &ResponseDispatcher::dispatchRoleCreate},
        {2101, &ResponseDispatcher::dispatchRoleLoad},
        {2102, &ResponseDispatcher::dispatchRoleDecorate},
        {2103, &ResponseDispatcher::dispatchFriendLoad},
        {2104, &ResponseDispatcher::dispatchUpdateRoleInfo},
        {2105, &ResponseDispatcher::dispatchUpdateH5},
        {2200, &ResponseDispatcher::dispatchRoomLoad},
        {2201, &ResponseDispatcher::dispatchRoomDecorate},
        {2203, &ResponseDispatcher::dispatchRoomUpdate},
        {2401, &ResponseDispatcher::dispatchTaskLoad},
        {2402, &ResponseDispatcher::dispatchTaskReward},
        {2403, &ResponseDispatcher::dispatchTaskStatLoad},
        {2500, &ResponseDispatcher::dispatchFriendList},
        {2501, &ResponseDispatcher::dispatchFriendAdd},
        {2502, &ResponseDispatcher::dispatchFriendDelete},
        {2503, &ResponseDispatcher::dispatchGetHotUser},
        {2600, &ResponseDispatcher::dispatchLoadRoleSign},
        {2601, &ResponseDispatcher::dispatchRoleSign},
        {2700, &ResponseDispatcher::dispatchMsgLoad},
        {2703, &ResponseDispatcher::dispatchMsgRead},
        {2704, &ResponseDispatcher::dispatchNewMsgNum},
        {2800, &ResponseDispatcher::dispatchUpdateRoleNote},
        {2801, &ResponseDispatcher::dispatchLoadRoleNote},
        {2900, &ResponseDispatcher::dispatchLoadRoleBoard},
        {2901, &ResponseDispatcher::dispatchAddRoleBoard},
        {2902, &ResponseDispatcher::dispatchReadRoleBoard},
        {2903, &ResponseDispatcher::dispatchNewBoardNum},
        {3000, &ResponseDispatcher::dispatchPresentBoxList},
        {3001, &ResponseDispatcher::dispatchBuyPresentItem},
    };
}

// Passes error 0, which tells the handler that there is a body to decode. An unknown command is
// ignored without an event.
void ResponseDispatcher::dispatch(const ProtocolData& data)
{
    auto found = handlers_.find(data.command);
    if (found == handlers_.end()) return;
    (this->*found->second)(data, 0);
}

// Reports a request that got no reply by running its usual handler on an empty record: command 401
// with error 7 reaches dispatchTaskLoad, which posts (-1, 7). A non-zero error makes handleReply
// stop before it would decode the missing body.
void ResponseDispatcher::dispatchWithNum(int command, int error)
{
    auto found = handlers_.find(command + 2000);
    if (found == handlers_.end()) return;
    ProtocolData data;
    data.command = command + 2000;
    (this->*found->second)(data, error);
}

void ResponseDispatcher::notify(const std::string& name, const ResponseInfo& info)
{
    // The event takes a non-const pointer, so listeners get this local copy. It ends with the
    // call, and a listener that needs the values later must copy them.
    ResponseInfo copy = info;
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent(name, &copy);
}

void ResponseDispatcher::dispatchUpdateInfo(int code, const std::string& text, const std::string& url,
                                            const std::string& status)
{
    // Stored before the event goes out, because the event has no data and listeners have to read
    // SystemInfo.
    SystemInfo::getInstance()->setUpdateInfo(code, text, url, status);
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent(EVENT_GET_UPDATE_INFO);
}

void ResponseDispatcher::dispatchNoticeInfo(bool flag, const std::string& text)
{
    // As with the update info, the event carries nothing, so the notice must be in place first.
    SystemInfo::getInstance()->setNoticeInfo(flag, text);
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent(EVENT_GET_NOTICE_INFO);
}

void ResponseDispatcher::dispatchResTableLoad(const ProtocolData& data, int error)
{
    handleReply<S2C_GetResource>(data, error, EVENT_RES_TABLE_LOAD, [](const S2C_GetResource& reply) {
        // The table is built completely before it is handed over, so ResTable gets the whole list
        // in one call; a reply without resources hands over an empty one.
        ResTable::ServerResListTable table;
        for (const auto& [name, resource] : reply.resources)
            table[name] = {static_cast<int>(resource.version), resource.url};
        ResTable::getInstance()->setServerResListTable(table);
    });
}

void ResponseDispatcher::dispatchDataReport(const ProtocolData& data, int error)
{
    // The report is fire-and-forget: nobody listens for its outcome.
    if (error != 0) return;
    S2C_DataReport reply;
    // The result is looked at only after decoding succeeded, since a body that broke off may have
    // left the reply half filled.
    if (!decodeReply(data, reply) || reply.result != 0) engine::log("dataReport: refused or unreadable reply");
}

// No body is decoded here: the error alone decides, so 0 posts (0, 0) and 7 posts (-1, 7).
void ResponseDispatcher::dispatchLoginEvent(const ProtocolData& data, int error)
{
    notify(EVENT_USER_LOGIN, {error != 0 ? -1 : 0, error, data.extra});
}

// The reply changes no state in this handler; listeners just learn whether the request succeeded.
void ResponseDispatcher::dispatchRoleDecorate(const ProtocolData& data, int error)
{
    handleReply<S2C_ChangeDecoration>(data, error, EVENT_ROLE_DECO);
}

void ResponseDispatcher::dispatchUpdateRoleInfo(const ProtocolData& data, int error)
{
    // The empty lambda leaves the timing as the sole difference from handleReply: success is
    // queued for the main thread, while a failure is posted during the dispatch.
    handleReplyOnMainThread<S2C_UpdateRole>(data, error, EVENT_ROLE_UPDATE, [](const S2C_UpdateRole&) {});
}

void ResponseDispatcher::dispatchUpdateH5(const ProtocolData& data, int error)
{
    handleReply<S2C_UpdateH5>(data, error, EVENT_UPDATE_H5);
}

void ResponseDispatcher::dispatchRoomDecorate(const ProtocolData& data, int error)
{
    handleReply<S2C_ChangeFurniture>(data, error, EVENT_ROOM_DECO);
}

void ResponseDispatcher::dispatchRoomUpdate(const ProtocolData& data, int error)
{
    handleReply<S2C_UpdateRoom>(data, error, EVENT_ROOM_UPDATE);
}

void ResponseDispatcher::dispatchTaskLoad(const ProtocolData& data, int error)
{
    // The queued lambda owns the decoded reply, so it does not depend on `data`, which may be gone
    // when it runs.
    handleReplyOnMainThread<S2C_GetTask>(data, error, EVENT_TASK_LOAD, [](const S2C_GetTask& reply) {
        // One reply fills one of the two task lists, chosen by its timing field, and leaves the
        // other alone.
        if (reply.timing != 0)
            TaskManager::getInstance()->setTimingTasks(reply.taskIds);
        else
            TaskManager::getInstance()->setInroomTasks(reply.taskIds);
    });
}

void ResponseDispatcher::dispatchTaskStatLoad(const ProtocolData& data, int error)
{
    handleReply<S2C_GetTaskStat>(data, error, EVENT_TASK_STAT, [](const S2C_GetTaskStat& reply) {
        // The reply is const inside the lambda, so its entries are copied into the manager's own
        // container type, and that copy is then moved on.
        TaskManager::Progress progress(reply.progress.begin(), reply.progress.end());
        TaskManager::getInstance()->setProgress(std::move(progress));
    });
}

void ResponseDispatcher::dispatchFriendList(const ProtocolData& data, int error)
{
    handleReply<S2C_LoadFriendList>(data, error, EVENT_FRIEND_LOAD, [](const S2C_LoadFriendList& reply) {
        // The whole list is prepared first and given to the manager in a single call, in the
        // server's order; an empty reply passes an empty list. Each RefPtr holds a reference to
        // its friend until the manager takes over the vector.
        std::vector<engine::RefPtr<Friend>> friends;
        friends.reserve(reply.friends.size());
        for (const FriendItem& item : reply.friends) friends.emplace_back(makeFriend(item));
        FriendManager::getInstance()->setFriends(std::move(friends));
    });
}

void ResponseDispatcher::dispatchFriendAdd(const ProtocolData& data, int error)
{
    // FriendManager is not updated here, so the event reports the outcome without the list having
    // changed.
    handleReply<S2C_AddFriend>(data, error, EVENT_FRIEND_ADD);
}

void ResponseDispatcher::dispatchFriendDelete(const ProtocolData& data, int error)
{
    handleReply<S2C_DeleteFriend>(data, error, EVENT_FRIEND_DELTE);
}

void ResponseDispatcher::dispatchGetHotUser(const ProtocolData& data, int error)
{
    handleReply<S2C_GetHotUser>(data, error, EVENT_GET_HOT_USER, [](const S2C_GetHotUser& reply) {
        // The hot user is built by the same makeFriend as the list entries but set separately,
        // outside the friend list.
        FriendManager::getInstance()->setHotUser(makeFriend(reply.user));
    });
}

void ResponseDispatcher::dispatchRoleSign(const ProtocolData& data, int error)
{
    handleReply<S2C_RoleSign>(data, error, EVENT_ROLE_SIGN);
}

void ResponseDispatcher::dispatchMsgRead(const ProtocolData& data, int error)
{
    handleReply<S2C_ReadRoleMsg>(data, error, EVENT_MSG_READ);
}

void ResponseDispatcher::dispatchLoadRoleBoard(const ProtocolData& data, int error)
{
    handleReply<S2C_LoadRoleBoard>(data, error, EVENT_LOAD_ROLE_BOARD, [](const S2C_LoadRoleBoard& reply) {
        RoleBoardManager* board = RoleBoardManager::getInstance();
        board->setCursors(reply.cursorA, reply.cursorB);
        // The server's fifth value is the board's note count: the panel's total and the
        // value kept beside the cursors alike.
        board->setThirdValue(reply.value5);
        board->setTotal(reply.value5);
        // Notes are added one by one in reply order, and no step here asks the board to drop those
        // from an earlier reply. Each item is filled in completely before addRoleBoard receives
        // it.
        for (const LeaveWord& note : reply.notes) {
            RoleBoardItem* item = RoleBoardItem::create(note.uid);
            item->name = note.name;
            item->gender = note.mark; // 0 boy, 1 girl
            item->time = note.time;
            item->text = note.text;
            item->photoUrl = note.image;
            board->addRoleBoard(item);
        }
    });
}

void ResponseDispatcher::dispatchAddRoleBoard(const ProtocolData& data, int error)
{
    handleReply<S2C_AddRoleBoard>(data, error, EVENT_ADD_ROLE_BOARD);
}

void ResponseDispatcher::dispatchReadRoleBoard(const ProtocolData& data, int error)
{
    // Posts only the outcome; the counts of new notes are set by dispatchNewBoardNum from a reply
    // of its own.
    handleReply<S2C_ReadRoleBoard>(data, error, EVENT_BOARD_READ);
}

void ResponseDispatcher::dispatchNewBoardNum(const ProtocolData& data, int error)
{
    handleReply<S2C_NewBoardNum>(data, error, EVENT_NEW_BOARD_NUM, [](const S2C_NewBoardNum& reply) {
        // Both counts are passed together and before the event, so a listener does not see one new
        // and one old value.
        RoleBoardManager::getInstance()->setBoardCounts(reply.count1, reply.count2);
    });
}
