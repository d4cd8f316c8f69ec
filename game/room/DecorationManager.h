// The process-wide owner of the player's room content and the decoration look-up.
#pragma once

#include "engine/base/RefPtr.h"
#include "game/room/RoomDecorationItem.h"

#include <string>
#include <vector>

class DecorationItem;

using RoomItemList = std::vector<engine::RefPtr<RoomDecorationItem>>;

// Main thread only. Within the room items (id, itemIndex) is unique and every index is ≥ 0.
class DecorationManager {
public:
    static DecorationManager* getInstance();

    // The catalogue's decoration of that id, or null.
    DecorationItem* getShopItemByID(int id) const;

    // Copies of the list (the items themselves are shared).
    RoomItemList getRoomItems() const { return roomItems_; }
    RoomItemList getRoomItemsChanged() const { return roomItems_; }
    // Replaces the room; items without an index or with an identity already taken get a
    // fresh index, so the identity invariant holds whatever the list held.
    void setRoomItems(const RoomItemList& items);

    // The first item whose record is a floor / wall covering. Records read only as a list
    // summary have no known kind and never count as a covering. `flag` has no effect.
    RoomDecorationItem* getRoomItemForFloor(bool flag = false) const;
    RoomDecorationItem* getRoomItemForWall(bool flag = false) const;
    RoomDecorationItem* getRoomItemByID(int id, int itemIndex) const;

    // Without an index: the next free one, appended. With the identity of an item already in
    // the room: that item takes the new values in place. Otherwise appended.
    void addItemToRoom(RoomDecorationItem* item);
    bool clearItemFromRoom(int id, int itemIndex);
    // That very item when it is in the room, else the first with its identity.
    bool clearItemFromRoom(RoomDecorationItem* item);
    bool clearFloorFromRoom();
    bool clearWallFromRoom();
    void clearAllItemsFromRoom() { roomItems_.clear(); }

    // The smallest index ≥ the number of distinct indexes of `id` that none of them uses.
    int getValidItemID(int id) const;

    // Whether the room differs from the backup, order aside.
    bool hasRoomChanged() const;
    // The backup holds copies of the unmarked items only.
    void backupRoomItems();
    void restoreRoomItems();
    void clearBackupRoomItems() { backupItems_.clear(); }
    const RoomItemList& getBackupRoomItems() const { return backupItems_; }
    // After the server took an update: items marked deleted go, the others lose their mark.
    void resetAllItemsFromRoom();

    // The visitor's room, "visit_room.json" in the writable directory, replaced as a whole.
    // False, the earlier file unchanged, when encoding, writing or renaming fails.
    bool saveVisitRoom() const;
    // Replaces the room with the local file, or the packaged default when there is none. A
    // local file that cannot be read as a JSON object is set aside (".unreadable", then
    // ".unreadable.1", …) and the default is loaded instead.
    void loadVisitRoom();

    static constexpr const char* kVisitRoomFile = "visit_room.json";

private:
    DecorationManager() = default;
    bool clearItemsOfKind(int kind);
    void loadRoomText(const std::string& text);

    RoomItemList roomItems_;
    RoomItemList backupItems_;
};
