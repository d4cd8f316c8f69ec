// Request building, framing and sending.
#include "game/protocol/SocketProxy.h"

#include "engine/base/Log.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/RequestEncoder.h"
#include "game/protocol/codec/PaxByteOrder.h"
#include "game/room/RoomDecorationItem.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace KessaHouse;

namespace {

// Fixed words of the request header; the server gives them no meaning either.
constexpr uint32_t kHeaderWord1 = 23456;
constexpr uint32_t kHeaderWord2 = 12345;

// An array, not a pointer, so that sizeof in heartBeat counts 11 bytes: ten characters and the
// closing zero.
const char kHeartBeat[] = "heart beat";

// A coordinate as the record's 16-bit field holds it; out-of-range values are held at the
// nearest end rather than left to an undefined conversion.
int16_t toWire16(double value)
{
    // NaN fails both comparisons below, so without this test it would reach the cast unclamped.
    if (std::isnan(value))
        return 0;
    // A double holds both ends exactly: 40000.0 becomes 32767 and -40000.0 becomes -32768.
    const double low = std::numeric_limits<int16_t>::min();
    const double high = std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(value < low ? low : value > high ? high : value);
}

Protocol_FurnitureItem toFurnitureItem(const RoomDecorationItem& placed)
{
    const RoomDecorationItem::Position& position = placed.getPosition();
    Protocol_FurnitureItem item;
    item.index = placed.getItemIndex();
    item.itemId = placed.getId();
    item.x = toWire16(std::trunc(position.x));
    item.y = toWire16(std::trunc(position.y));
    // Heights arrive as hundredths divided by 100: rounding gives the same hundredths back,
    // where truncating would lose one on every save (0.29f * 100 is 28.99...).
    item.z100 = toWire16(std::round(static_cast<double>(position.z) * 100.0));
    // The field is 8 bits wide, so only rotations from -128 to 127 keep their value.
    item.rotation = static_cast<int8_t>(placed.getRotation());
    item.reserved6 = 0;
    item.reserved7 = 0;
    return item;
}

} // namespace

// Created at the first call and never deleted, so the pointer and the frame buffer behind it last
// as long as the process.
SocketProxy* SocketProxy::getInstance()
{
    static SocketProxy* instance = new SocketProxy();
    return instance;
}

// Takes effect with the next request. Nothing is queued, so a request refused earlier does not go
// out once a function arrives.
void SocketProxy::registerCallback(SendFunction send)
{
    _send = send;
}

// The result is false in every case, so a caller can log the reason and fail in one return
// statement.
bool SocketProxy::refuse(int32_t command, const char* why)
{
    engine::log("SocketProxy: request %d not sent: %s", command, why);
    return false;
}

bool SocketProxy::handlerNexoInfo(const char* body, uint32_t length, int32_t command)
{
    if (!_send)
        return refuse(command, "no send function");
    // The frame cannot hold more; cutting the body would send a corrupt request as if whole.
    if (length > kMaxBodySize)
        return refuse(command, "body above 5120 bytes");
    // Read anew for each frame, so a change of ID between two requests shows in the next header.
    _userId = CharacterManager::getInstance()->getOwnUserId();
    // The call turns the local length from body size to frame size: a 100-byte body goes out as
    // 124 bytes, and the caller's own value stays as it was.
    buildBusibuf(body, length, command, _userId);
    _send(_frame, length, command);
    return true;
}

// Lays the frame out as total length at offset 0, the fixed words at 4 and 8, the command at 12,
// the user ID at 16 and the body from 24, with all numbers big-endian. There is one buffer, so
// each call overwrites the frame before it.
void SocketProxy::buildBusibuf(const char* body, uint32_t& length, int32_t command, int64_t uid)
{
    // Bounds the copy for direct callers; handlerNexoInfo has already refused anything longer.
    if (length > kMaxBodySize)
        length = kMaxBodySize;
    zolt::storeBigEndian32(_frame, length + kHeaderSize);
    zolt::storeBigEndian32(_frame + 4, kHeaderWord1);
    zolt::storeBigEndian32(_frame + 8, kHeaderWord2);
    zolt::storeBigEndian32(_frame + 12, static_cast<uint32_t>(command));
    zolt::storeBigEndian64(_frame + 16, static_cast<uint64_t>(uid));
    // An empty body may come with a null pointer, which memcpy must not be given.
    if (length)
        std::memcpy(_frame + kHeaderSize, body, length);
    length += kHeaderSize;
}

bool SocketProxy::heartBeat()
{
    if (!_send)
        return refuse(0, "no send function");
    // Goes around the frame buffer, so getFrame and getUserId still show the last framed request.
    _send(kHeartBeat, sizeof kHeartBeat, 0);
    return true;
}

// Encodes into a fixed 1024-byte stack buffer. A record that does not fit is refused with the
// encoder's reason, and no part of it is sent.
template <typename Request>
bool SocketProxy::send(const Request& request)
{
    char body[kRequestBufferSize];
    uint32_t length = 0;
    std::string failure;
    if (!encodeRequest(request, body, sizeof body, length, failure))
        return refuse(Request::kCommand, failure.c_str());
    return handlerNexoInfo(body, length, Request::kCommand);
}

// Encodes on the heap for records that may outgrow send's buffer. A first size at or above
// kMaxBodySize gets a single try: a 6000-byte room encodes within its 20480 bytes and is then
// refused by handlerNexoInfo, while one above 20480 already fails in the encoder.
template <typename Request>
bool SocketProxy::sendGrowing(const Request& request, uint32_t initialSize)
{
    std::vector<char> body;
    std::string failure;
    if (!encodeGrowingRequest(request, initialSize, kBufferGrowth, kMaxBodySize, body, failure))
        return refuse(Request::kCommand, failure.c_str());
    return handlerNexoInfo(body.data(), static_cast<uint32_t>(body.size()), Request::kCommand);
}

bool SocketProxy::loadResTable()
{
    C2S_GetResource request;
    // Fetched here for the record; handlerNexoInfo fetches it again for the header.
    request.uid = CharacterManager::getInstance()->getOwnUserId();
    return send(request);
}

// True means only that the request was handed over; the ID itself is not returned here.
bool SocketProxy::getUid(const std::string& account)
{
    C2S_LoginAndGetUid request;
    request.account = account;
    return send(request);
}

bool SocketProxy::getUpdateInfo(int64_t uid, int32_t value1, uint32_t value2)
{
    C2S_GetUpdateInfo request;
    request.uid = uid;
    request.value1 = value1;
    request.value2 = value2;
    return send(request);
}

// The whole map has to encode within send's 1024 bytes. If it does not, the report is refused as a
// whole rather than split.
bool SocketProxy::dataReport(const std::map<std::string, std::string>& items)
{
    C2S_DataReport request;
    request.items = items;
    return send(request);
}

bool SocketProxy::createRole(const Protocol_RoleInfo& role)
{
    C2S_CreateRole request;
    request.role = role;
    return send(request);
}

bool SocketProxy::loadRole(int64_t uid)
{
    C2S_LoadRole request;
    request.uid = uid;
    return send(request);
}

bool SocketProxy::loadFriend(int64_t uid)
{
    C2S_LoadOtherRole request;
    request.uid = uid;
    return send(request);
}

bool SocketProxy::updateRole(const Protocol_RoleInfo& role, int8_t mode)
{
    C2S_UpdateRole request;
    request.mode = mode;
    request.role = role;
    return send(request);
}

bool SocketProxy::updateH5Url(int32_t kind, const std::string& roleUrl, const std::string& roomUrl)
{
    C2S_UpdateH5 request;
    request.info.kind = kind;
    request.info.roleUrl = roleUrl;
    request.info.roomUrl = roomUrl;
    return send(request);
}

bool SocketProxy::loadRoom(int64_t uid)
{
    // Kept even when nothing goes out: the room reply is matched with the latest request.
    _roomUserId = uid;
    C2S_LoadRoleRoom request;
    request.uid = uid;
    return send(request);
}

bool SocketProxy::updateRoom(int64_t uid, const std::vector<engine::RefPtr<RoomDecorationItem>>& items)
{
    C2S_UpdateRoom request;
    // Names the room's user in the record, apart from the own user ID that goes into the header.
    request.uid = uid;
    request.items.reserve(items.size());
    // Null entries are skipped, so the record can hold fewer items than the list, and the later
    // ones move up.
    for (const auto& placed : items)
        if (placed)
            request.items.push_back(toFurnitureItem(*placed));
    return sendGrowing(request, kRoomBufferSize);
}

bool SocketProxy::loadTask(int64_t uid, int64_t selfUid, uint16_t timing)
{
    C2S_GetTask request;
    request.uid = uid;
    request.selfUid = selfUid;
    request.timing = timing;
    return send(request);
}

bool SocketProxy::sendTaskResult(int64_t uid, uint16_t taskId, int8_t mark, int64_t selfUid, int8_t flag)
{
    C2S_TaskResult request;
    request.uid = uid;
    request.taskId = taskId;
    request.mark = mark;
    request.selfUid = selfUid;
    request.flag = flag;
    return send(request);
}

bool SocketProxy::loadTaskStat(int64_t uid)
{
    C2S_GetTaskStat request;
    request.uid = uid;
    return send(request);
}

bool SocketProxy::loadFriendList(int64_t uid)
{
    C2S_LoadFriendList request;
    request.uid = uid;
    return send(request);
}

bool SocketProxy::addFriend(int64_t uid)
{
    C2S_AddFriend request;
    request.uid = uid;
    return send(request);
}

bool SocketProxy::deleteFriend(int64_t uid)
{
    C2S_DeleteFriend request;
    request.uid = uid;
    return send(request);
}

bool SocketProxy::getHotUser(int64_t uid)
{
    C2S_GetHotUser request;
    request.uid = uid;
    return send(request);
}

bool SocketProxy::loadRoleSign(int64_t uid)
{
    C2S_LoadRoleSign request;
    request.uid = uid;
    return send(request);
}

// Differs from loadRoleSign only in the record type, which also supplies the command.
bool SocketProxy::roleSign(int64_t uid)
{
    C2S_RoleSign request;
    request.uid = uid;
    return send(request);
}

bool SocketProxy::loadRoleMsg(int64_t uid)
{
    C2S_LoadRoleMsg request;
    request.uid = uid;
    return send(request);
}

bool SocketProxy::readRoleMsg(int64_t uid)
{
    C2S_ReadRoleMsg request;
    request.uid = uid;
    return send(request);
}

bool SocketProxy::newMsgNum(int64_t uid)
{
    C2S_NewMsgNum request;
    request.uid = uid;
    return send(request);
}

bool SocketProxy::updateRoleNote(int64_t uid, const std::string& text, const std::string& expression, bool mark)
{
    // The flag goes in tag 2 as 0 or 1, ahead of the expression in tag 3.
    C2S_UpdateRoleNote request;
    // Text and expression together must encode within 1024 bytes, because this record goes through
    // send.
    request.uid = uid;
    request.text = text;
    request.mark = mark ? 1 : 0;
    request.expression = expression;
    return send(request);
}

bool SocketProxy::loadRoleNote(int64_t uid)
{
    C2S_LoadRoleNote request;
    request.uid = uid;
    return send(request);
}

bool SocketProxy::loadRoleBoard(int64_t uid, int32_t cursorA, int32_t cursorB, int32_t cursorC)
{
    C2S_LoadRoleBoard request;
    request.uid = uid;
    request.cursorA = cursorA;
    request.cursorB = cursorB;
    request.cursorC = cursorC;
    return send(request);
}

bool SocketProxy::addRoleBoard(int64_t uid, const std::string& image, const std::string& name, int32_t gender,
                               const std::string& text, const std::string& expression)
{
    // The record orders the fields name, image: not the order of the arguments.
    C2S_AddRoleBoard request;
    request.uid = uid;
    request.name = name;
    request.image = image;
    request.text = text;
    request.expression = expression;
    request.gender = gender;
    // An image reference, a name and two texts can pass 1024 bytes together: a 3000-byte body
    // would fail in send but goes out from here.
    return sendGrowing(request, kBoardBufferSize);
}

bool SocketProxy::newBoardNum(int64_t uid)
{
    C2S_NewBoardNum request;
    request.uid = uid;
    return send(request);
}

bool SocketProxy::getPresentBoxList(int64_t uid)
{
    C2S_GetLotteryList request;
    request.uid = uid;
    return send(request);
}

// No user ID is put in the record, so the frame header alone carries one. Nothing here creates or
// remembers a purchase ID: a caller that retries must pass the same value again.
bool SocketProxy::buyPresentItem(int32_t boxId, int64_t purchaseId)
{
    C2S_BuyLottery request;
    request.boxId = boxId;
    request.purchaseId = purchaseId;
    return send(request);
}
