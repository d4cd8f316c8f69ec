// The one place game requests are built: each operation encodes its request record, frames it
// with the 24-byte header and hands it to the send function the host bridge registered.
#pragma once

#include "engine/base/RefPtr.h"
#include "game/protocol/messages/KessaHouseRecords.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class RoomDecorationItem;

class SocketProxy {
public:
    // Receives the frame, its length and the command; must copy the frame before returning.
    using SendFunction = void (*)(const char* frame, uint32_t length, int32_t command);

    static constexpr uint32_t kHeaderSize = 24;
    static constexpr uint32_t kMaxBodySize = 5120;
    static constexpr uint32_t kRequestBufferSize = 1024;
    static constexpr uint32_t kRoomBufferSize = 20480;
    static constexpr uint32_t kBoardBufferSize = 8192;
    static constexpr uint32_t kBufferGrowth = 1024;

    static SocketProxy* getInstance();

    // A later call replaces the function; nullptr stops all sending.
    void registerCallback(SendFunction send);

    // Frames the body with the own user ID and sends it. False, and logged, when nothing was
    // sent: no send function, or a body above kMaxBodySize that the frame cannot hold whole.
    bool handlerNexoInfo(const char* body, uint32_t length, int32_t command);

    // Writes header and body into the frame buffer; length comes back as the frame length.
    void buildBusibuf(const char* body, uint32_t& length, int32_t command, int64_t uid);

    // Not a frame: the text "heart beat" with its zero byte, command 0.
    bool heartBeat();

    int64_t getUserId() const { return _userId; }
    // The user whose room loadRoom last asked for; the room reply is compared with it.
    int64_t getRoomUserId() const { return _roomUserId; }
    const char* getFrame() const { return _frame; }

    // Request operations, one per command. Each returns false when nothing was sent.
    bool loadResTable();
    bool getUid(const std::string& account);
    bool getUpdateInfo(int64_t uid, int32_t value1, uint32_t value2);
    bool dataReport(const std::map<std::string, std::string>& items);
    bool createRole(const KessaHouse::Protocol_RoleInfo& role);
    bool loadRole(int64_t uid);
    bool loadFriend(int64_t uid);
    bool updateRole(const KessaHouse::Protocol_RoleInfo& role, int8_t mode);
    bool updateH5Url(int32_t kind, const std::string& roleUrl, const std::string& roomUrl);
    bool loadRoom(int64_t uid);
    // One furniture item per placed decoration, in the order given; an empty room is sent too.
    bool updateRoom(int64_t uid, const std::vector<engine::RefPtr<RoomDecorationItem>>& items);
    bool loadTask(int64_t uid, int64_t selfUid, uint16_t timing);
    bool sendTaskResult(int64_t uid, uint16_t taskId, int8_t mark, int64_t selfUid, int8_t flag);
    bool loadTaskStat(int64_t uid);
    bool loadFriendList(int64_t uid);
    bool addFriend(int64_t uid);
    bool deleteFriend(int64_t uid);
    bool getHotUser(int64_t uid);
    bool loadRoleSign(int64_t uid);
    bool roleSign(int64_t uid);
    bool loadRoleMsg(int64_t uid);
    bool readRoleMsg(int64_t uid);
    bool newMsgNum(int64_t uid);
    bool updateRoleNote(int64_t uid, const std::string& text, const std::string& expression, bool mark);
    bool loadRoleNote(int64_t uid);
    bool loadRoleBoard(int64_t uid, int32_t cursorA, int32_t cursorB, int32_t cursorC);
    bool addRoleBoard(int64_t uid, const std::string& image, const std::string& name, int32_t gender,
                      const std::string& text, const std::string& expression);
    bool newBoardNum(int64_t uid);
    bool getPresentBoxList(int64_t uid);
    // `purchaseId` names one purchase: the server answers a repeat of it (a retry after a lost
    // reply) with the first answer instead of charging again. 0 names none.
    bool buyPresentItem(int32_t boxId, int64_t purchaseId = 0);

private:
    SocketProxy() = default;

    template <typename Request>
    bool send(const Request& request);
    template <typename Request>
    bool sendGrowing(const Request& request, uint32_t initialSize);
    bool refuse(int32_t command, const char* why);

    int64_t _userId = 0;
    int64_t _roomUserId = 0;
    char _frame[kHeaderSize + kMaxBodySize] = {};
    SendFunction _send = nullptr;
};
