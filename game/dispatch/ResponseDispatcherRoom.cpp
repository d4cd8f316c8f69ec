// The room reply: the room's content state rebuilt from the furniture list, and the own room's
// reward items.
#include "game/dispatch/ResponseDispatcher.h"

#include "game/app/EventNames.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/dispatch/ReplyDecode.h"
#include "game/protocol/SocketProxy.h"
#include "game/protocol/messages/KessaHouseRecords.h"
#include "game/room/DecorationManager.h"
#include "game/room/RoomDecorationItem.h"

using namespace KessaHouse;

// Rebuilds the room in DecorationManager from a decoded room reply: the old items are cleared,
// then each received furniture record becomes a decoration with a checked rotation, a position and
// a fresh instance number. If the room on show belongs to the player, the reward list in ResTable
// is replaced as well.
void ResponseDispatcher::dispatchRoomLoad(const ProtocolData& data, int error)
{
    handleReply<S2C_LoadRoleRoom>(data, error, EVENT_ROOM_LOAD, [](const S2C_LoadRoleRoom& reply) {
        DecorationManager* room = DecorationManager::getInstance();
        const std::vector<Protocol_FurnitureItem> items = reply.items;
        room->clearAllItemsFromRoom();
        for (const Protocol_FurnitureItem& item : items) {
            // The range is checked before the cast, so a number outside the enum never becomes a
            // rotation; such an item is still placed, turned to Rotation0.
            const bool known = item.rotation >= Rotation0 && item.rotation <= Rotation270;
            const auto rotation = known ? static_cast<DecorationRotation>(item.rotation) : Rotation0;
            const RoomDecorationItem::Position position{static_cast<float>(item.x), static_cast<float>(item.y),
                                                        static_cast<float>(item.z100 / 100.0)};
            // The received index is not used: instance numbers are the room's own.
            const int index = room->getValidItemID(item.itemId);
            // Added before the next number is requested, so getValidItemID can take the items
            // already placed into account when the same itemId occurs twice.
            room->addItemToRoom(RoomDecorationItem::create(item.itemId, index, rotation, position));
        }
        if (SocketProxy::getInstance()->getRoomUserId() == CharacterManager::getInstance()->getOwnUserId()) {
            ResTable* table = ResTable::getInstance();
            // Cleared first so the list mirrors this reply and repeated loads do not pile up. In
            // another user's room the player's list is left untouched.
            table->clearMyRewards();
            for (const stWarehouseItem& reward : reply.rewards.items) table->addMyReward(reward.itemId, -1);
        }
    });
}
