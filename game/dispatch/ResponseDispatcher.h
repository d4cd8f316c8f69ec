// Turns reply frames and host-reported failures into manager state and one named event each.
#pragma once

#include "game/dispatch/ProtocolData.h"
#include "game/protocol/ResponseInfo.h"

#include <map>
#include <string>

class ResponseDispatcher {
public:
    using Handler = void (ResponseDispatcher::*)(const ProtocolData& data, int error);

    static ResponseDispatcher* getInstance();

    // Runs the handler of the frame's command with host error 0; unknown commands are ignored.
    void dispatch(const ProtocolData& data);
    // The host says request `command` failed with `error` (or, for 10, that a login happened).
    void dispatchWithNum(int command, int error);
    // Posts `name` synchronously with a copy of `info` that lives only during the dispatch.
    static void notify(const std::string& name, const ResponseInfo& info);

    // Host answers that are not frames; both post without user data.
    void dispatchUpdateInfo(int code, const std::string& text, const std::string& url, const std::string& status);
    void dispatchNoticeInfo(bool flag, const std::string& text);

    bool hasHandler(int replyCommand) const { return handlers_.count(replyCommand) != 0; }

private:
    ResponseDispatcher();

    void dispatchHeartBeat(const ProtocolData&, int) {}
    void dispatchResTableLoad(const ProtocolData& data, int error);
    void dispatchGetUid(const ProtocolData& data, int error);
    void dispatchGetUpdateInfo(const ProtocolData&, int) {}
    void dispatchDataReport(const ProtocolData& data, int error);
    void dispatchLoginEvent(const ProtocolData& data, int error);
    void dispatchRoleCreate(const ProtocolData& data, int error);
    void dispatchRoleLoad(const ProtocolData& data, int error);
    void dispatchRoleDecorate(const ProtocolData& data, int error);
    void dispatchFriendLoad(const ProtocolData& data, int error);
    void dispatchUpdateRoleInfo(const ProtocolData& data, int error);
    void dispatchUpdateH5(const ProtocolData& data, int error);
    void dispatchRoomLoad(const ProtocolData& data, int error);
    void dispatchRoomDecorate(const ProtocolData& data, int error);
    void dispatchRoomUpdate(const ProtocolData& data, int error);
    void dispatchTaskLoad(const ProtocolData& data, int error);
    void dispatchTaskReward(const ProtocolData& data, int error);
    void dispatchTaskStatLoad(const ProtocolData& data, int error);
    void dispatchFriendList(const ProtocolData& data, int error);
    void dispatchFriendAdd(const ProtocolData& data, int error);
    void dispatchFriendDelete(const ProtocolData& data, int error);
    void dispatchGetHotUser(const ProtocolData& data, int error);
    void dispatchLoadRoleSign(const ProtocolData& data, int error);
    void dispatchRoleSign(const ProtocolData& data, int error);
    void dispatchMsgLoad(const ProtocolData& data, int error);
    void dispatchMsgRead(const ProtocolData& data, int error);
    void dispatchNewMsgNum(const ProtocolData& data, int error);
    void dispatchUpdateRoleNote(const ProtocolData& data, int error);
    void dispatchLoadRoleNote(const ProtocolData& data, int error);
    void dispatchLoadRoleBoard(const ProtocolData& data, int error);
    void dispatchAddRoleBoard(const ProtocolData& data, int error);
    void dispatchReadRoleBoard(const ProtocolData& data, int error);
    void dispatchNewBoardNum(const ProtocolData& data, int error);
    void dispatchPresentBoxList(const ProtocolData& data, int error);
    void dispatchBuyPresentItem(const ProtocolData& data, int error);

    std::map<int, Handler> handlers_;
};
