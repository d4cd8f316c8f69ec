// Rooms: loading anyone's (a visit leaves a message for the owner), saving one's own.
#include "server/GameCommands.h"

using namespace KessaHouse;

namespace server {

namespace {

// Far more than the floor and two walls can hold; a request body of 5120 bytes carries fewer.
constexpr size_t kMaxRoomItems = 512;

void noteVisit(GameContext& ctx, int64_t owner)
{
    if (ctx.session.uid <= 0 || owner == ctx.session.uid)
        return;
    // One visit message per visitor and day is enough for the owner's list.
    if (ctx.storage().hasMessageSince(owner, ctx.session.uid, 1, ctx.dayStart()))
        return;
    const auto visitor = ctx.storage().findRole(ctx.session.uid);
    if (!visitor)
        return;
    Message message;
    message.time = ctx.now;
    message.text = "来参观了你的小屋";
    message.fromUid = ctx.session.uid;
    message.type = 1;
    message.headUrl = visitor->extra;
    message.fromName = visitor->nickname;
    message.isRead = 0;
    ctx.storage().addMessage(owner, message);
}

S2C_LoadRoleRoom loadRoleRoom(GameContext& ctx, const C2S_LoadRoleRoom& request)
{
    if (!ctx.storage().findUser(request.uid))
        throw Refusal{kResultNotFound, "no user " + std::to_string(request.uid)};
    S2C_LoadRoleRoom reply;
    reply.items = ctx.storage().room(request.uid);
    for (int32_t id : ctx.storage().rewards(request.uid)) {
        stWarehouseItem item;
        item.itemId = id;
        reply.rewards.items.push_back(item);
    }
    if (const size_t dropped = fitNewest(reply, reply.items))
        logLine("game: room of user " + std::to_string(request.uid) + " cut by " + std::to_string(dropped) +
                " items to fit the reply");
    noteVisit(ctx, request.uid);
    return reply;
}

// Others see the room as it is kept, so one bad item refuses the whole room and the stored
// one stays: rotations 2 to 5, decorations of the catalogue, cells of the map.
void checkRoomItems(const ContentLibrary& content, const std::vector<Protocol_FurnitureItem>& items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        const std::string which = "room item " + std::to_string(i) + " (" + std::to_string(item.itemId) + ")";
        if (item.rotation < 2 || item.rotation > 5)
            throw Refusal{kResultBadRequest, which + ": rotation " + std::to_string(item.rotation)};
        if (content.hasCatalogue() && !content.isDecoration(item.itemId))
            throw Refusal{kResultBadRequest, which + ": not in the catalogue"};
        if (content.mapWidth() > 0 &&
            (item.x < 0 || item.y < 0 || item.x >= content.mapWidth() || item.y >= content.mapHeight()))
            throw Refusal{kResultBadRequest, which + ": position " + std::to_string(item.x) + "," +
                                                 std::to_string(item.y) + " outside the map"};
    }
}

S2C_UpdateRoom updateRoom(GameContext& ctx, const C2S_UpdateRoom& request)
{
    ctx.requireSelf(request.uid, "room update");
    GameContext::requireCount(request.items, kMaxRoomItems, "room items");
    checkRoomItems(ctx.env.content, request.items);
    ctx.storage().putRoom(request.uid, request.items);
    return {};
}

} // namespace

void registerRoomCommands(GameService& service)
{
    addCommand(service, &loadRoleRoom);
    addCommand(service, &updateRoom);
}

} // namespace server
