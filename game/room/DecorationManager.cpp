// Room content state, the visitor's room file and the catalogue look-up the placed items use.
#include "game/room/DecorationManager.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/catalogue/ResTable.h"
#include "game/room/DecorationItem.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <set>
#include <sys/stat.h>

namespace {

// Keeps the list of items placed in the room, together with a backup for undoing edits, and saves
// and loads the visitor's room as JSON. An item is identified by its id plus an item index, which
// getValidItemID hands out when it is negative. backupRoomItems and restoreRoomItems move separate
// copies made here between roomItems_ and backupItems_, so editing one list leaves the other
// alone. Loading prefers the file in the writable directory, falls back to the packaged one and
// feeds each element through addItemToRoom.
RoomDecorationItem* copyOf(const RoomDecorationItem* item)
{
    auto* copy = RoomDecorationItem::create(item->getId(), item->getItemIndex(), item->getRotation(),
                                            item->getPosition());
    item->copyTo(copy);
    return copy;
}

bool pathExists(const std::string& path)
{
    // lstat does not follow links, so a dangling link counts as present and its name is not taken
    // for a new file.
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

// A name beside `path` that nothing holds yet: ".unreadable", then ".unreadable.1", …
std::string asideName(const std::string& path)
{
    std::string aside = path + ".unreadable";
    for (int n = 1; pathExists(aside); ++n) aside = path + ".unreadable." + std::to_string(n);
    return aside;
}

// Whether the text is a JSON document whose root is an object.
bool isJsonObject(const std::string& text)
{
    rapidjson::Document doc;
    // The whole text must be one document: a truncated file or extra text after the root is a
    // parse error.
    doc.Parse(text.c_str(), text.size());
    return !doc.HasParseError() && doc.IsObject();
}

// The packaged default room: the search paths without the writable directory, whose file
// has already been tried (or set aside) by then.
std::string packagedVisitRoom(const std::string& name)
{
    auto* files = engine::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    for (const auto& path : files->getSearchPaths()) {
        if (path == writable) continue;
        for (const auto& resolution : files->getSearchResolutionsOrder()) {
            // The parts are joined without a separator, so each directory part must bring its own
            // slash. Resolution folders are tried before the bare search path.
            std::string candidate = path + resolution + name;
            if (files->isFileExist(candidate)) return candidate;
        }
        if (files->isFileExist(path + name)) return path + name;
    }
    return {};
}

} // namespace

DecorationManager* DecorationManager::getInstance()
{
    // The instance is never deleted, so it remains usable while other statics are being destroyed
    // at exit.
    static DecorationManager* instance = new DecorationManager();
    return instance;
}

DecorationItem* DecorationManager::getShopItemByID(int id) const
{
    return ResTable::getInstance()->getDecorationItemById(id);
}

// The room shares the given items and may change their indices. `items` must not be roomItems_
// itself, since that is emptied first.
void DecorationManager::setRoomItems(const RoomItemList& items)
{
    roomItems_.clear();
    for (const auto& item : items) {
        if (!item) continue;
        if (item->getItemIndex() >= 0 && getRoomItemByID(item->getId(), item->getItemIndex())) {
            engine::log("DecorationManager::setRoomItems: item %d index %d listed twice, given a new index",
                        item->getId(), item->getItemIndex());
            // For one id, listed indices 0, 0, 1 become 0, 1, 2: the second item moves to 1, which
            // makes the third a duplicate in turn.
            item->setItemIndex(-1);
        }
        // The index is chosen before the item joins the list, so its own -1 is not counted among
        // the used ones.
        if (item->getItemIndex() < 0) item->setItemIndex(getValidItemID(item->getId()));
        roomItems_.push_back(item);
    }
}

namespace {
RoomDecorationItem* firstOfKind(const RoomItemList& items, int kind)
{
    for (const auto& item : items) {
        DecorationItem* record = item->getShopItem();
        // A summary record never had its type read and still holds the default, floor covering;
        // without this check it would pass for one.
        if (record && !record->isSummaryOnly() && record->getTypeId() == kind) return item.get();
    }
    return nullptr;
}
} // namespace

RoomDecorationItem* DecorationManager::getRoomItemForFloor(bool) const
{
    return firstOfKind(roomItems_, DecorationItem::DecoPositionFloorCovering);
}

RoomDecorationItem* DecorationManager::getRoomItemForWall(bool) const
{
    return firstOfKind(roomItems_, DecorationItem::DecoPositionWallCovering);
}

RoomDecorationItem* DecorationManager::getRoomItemByID(int id, int itemIndex) const
{
    for (const auto& item : roomItems_) {
        if (item->getId() == id && item->getItemIndex() == itemIndex) return item.get();
    }
    return nullptr;
}

// An item with a negative index joins as a new one. If its id and index are already in the room,
// its data is copied into the existing object, so pointers to that object stay valid and the
// passed item is not added.
void DecorationManager::addItemToRoom(RoomDecorationItem* item)
{
    if (!item) return;
    if (item->getItemIndex() < 0) {
        item->setItemIndex(getValidItemID(item->getId()));
        roomItems_.push_back(item);
        return;
    }
    if (RoomDecorationItem* existing = getRoomItemByID(item->getId(), item->getItemIndex())) {
        item->copyTo(existing);
        return;
    }
    roomItems_.push_back(item);
}

bool DecorationManager::clearItemFromRoom(int id, int itemIndex)
{
    auto it = std::find_if(roomItems_.begin(), roomItems_.end(), [&](const auto& item) {
        return item->getId() == id && item->getItemIndex() == itemIndex;
    });
    if (it == roomItems_.end()) return false;
    roomItems_.erase(it);
    return true;
}

bool DecorationManager::clearItemFromRoom(RoomDecorationItem* item)
{
    if (!item) return false;
    auto it = std::find_if(roomItems_.begin(), roomItems_.end(),
                           [&](const auto& entry) { return entry.get() == item; });
    if (it != roomItems_.end()) {
        // The list may hold the last reference, so `item` must not be touched after this.
        roomItems_.erase(it);
        return true;
    }
    // A separate copy is not found by pointer, so its id and index are used to remove its
    // counterpart.
    return clearItemFromRoom(item->getId(), item->getItemIndex());
}

bool DecorationManager::clearItemsOfKind(int kind)
{
    size_t before = roomItems_.size();
    // Removes every item of the kind, while firstOfKind reports only the first. Items whose record
    // is missing or only a summary stay.
    std::erase_if(roomItems_, [&](const auto& item) {
        DecorationItem* record = item->getShopItem();
        return record && !record->isSummaryOnly() && record->getTypeId() == kind;
    });
    return roomItems_.size() != before;
}

bool DecorationManager::clearFloorFromRoom()
{
    return clearItemsOfKind(DecorationItem::DecoPositionFloorCovering);
}

bool DecorationManager::clearWallFromRoom()
{
    return clearItemsOfKind(DecorationItem::DecoPositionWallCovering);
}

int DecorationManager::getValidItemID(int id) const
{
    std::set<int> used;
    for (const auto& item : roomItems_) {
        if (item->getId() == id) used.insert(item->getItemIndex());
    }
    // Starts at the number of used indices, not at zero. Used {0, 1} gives 2; used {0, 2} starts
    // at 2, finds it taken and gives 3, leaving the gap at 1.
    int index = int(used.size());
    while (used.count(index)) ++index;
    return index;
}

// The order of the items does not matter. Items with a pending operation are left out of the
// backup, so with one in the room this answers true even right after backupRoomItems.
bool DecorationManager::hasRoomChanged() const
{
    if (roomItems_.size() != backupItems_.size()) return true;
    for (const auto& item : roomItems_) {
        bool found = std::any_of(backupItems_.begin(), backupItems_.end(),
                                 [&](const auto& backup) { return item->equalTo(backup.get()); });
        if (!found) return true;
    }
    return false;
}

void DecorationManager::backupRoomItems()
{
    backupItems_.clear();
    for (const auto& item : roomItems_) {
        if (item->getOperation() == OperationNone) backupItems_.push_back(copyOf(item.get()));
    }
}

void DecorationManager::restoreRoomItems()
{
    roomItems_.clear();
    // Copies again instead of moving the backup, so it can be restored more than once. Pointers to
    // the earlier room items no longer refer to items in the room.
    for (const auto& backup : backupItems_) roomItems_.push_back(copyOf(backup.get()));
}

void DecorationManager::resetAllItemsFromRoom()
{
    // Deleted items must go first, because the reset below wipes the mark that identifies them.
    std::erase_if(roomItems_, [](const auto& item) { return item->getOperation() == OperationDelete; });
    for (const auto& item : roomItems_) item->setOperation(OperationNone);
}

bool DecorationManager::saveVisitRoom() const
{
    rapidjson::Document doc(rapidjson::kObjectType);
    auto& allocator = doc.GetAllocator();
    rapidjson::Value furniture(rapidjson::kArrayType);
    for (const auto& item : roomItems_) {
        rapidjson::Value element;
        // One item that cannot be written ends the save before the file is touched, so the
        // previous file stays.
        if (!item->writeTo(element, doc)) return false;
        furniture.PushBack(element, allocator);
    }
    rapidjson::Value room(rapidjson::kObjectType);
    // rapidjson moves values in and leaves the source null, so each level has to be filled before
    // it is added to its parent.
    room.AddMember("furniture", furniture, allocator);
    doc.AddMember("female", room, allocator);

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    if (!doc.Accept(writer)) return false;
    auto* files = engine::FileUtils::getInstance();
    return files->writeStringToFile(std::string(buffer.GetString(), buffer.GetSize()),
                                    files->getWritablePath() + kVisitRoomFile);
}

void DecorationManager::loadVisitRoom()
{
    // If no usable file turns up, the room stays empty.
    roomItems_.clear();
    auto* files = engine::FileUtils::getInstance();
    const std::string local = files->getWritablePath() + kVisitRoomFile;
    if (pathExists(local)) {
        std::vector<uint8_t> bytes;
        std::string text;
        if (files->readFile(local, bytes)) text.assign(bytes.begin(), bytes.end());
        // Only the root is checked here. An object without the expected members still counts as
        // readable and gives an empty room, not the default one.
        if (!text.empty() && isJsonObject(text)) {
            loadRoomText(text);
            return;
        }
        // Saving over an unreadable room would lose it for good; keep it for inspection.
        std::string aside = asideName(local);
        if (files->renameFile(local, aside)) {
            engine::log("DecorationManager::loadVisitRoom: %s unreadable, kept as %s; loading the default room",
                        local.c_str(), aside.c_str());
        } else {
            engine::log("DecorationManager::loadVisitRoom: %s unreadable and cannot be set aside; loading the default room",
                        local.c_str());
        }
    }
    std::string packaged = packagedVisitRoom(kVisitRoomFile);
    if (packaged.empty()) return;
    loadRoomText(files->getStringFromFile(packaged));
}

// Adds to the current room without clearing it; loadVisitRoom does that beforehand.
void DecorationManager::loadRoomText(const std::string& text)
{
    if (text.empty()) return;
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return;
    auto female = doc.FindMember("female");
    if (female == doc.MemberEnd() || !female->value.IsObject()) return;
    auto furniture = female->value.FindMember("furniture");
    if (furniture == female->value.MemberEnd() || !furniture->value.IsArray()) return;
    for (const auto& element : furniture->value.GetArray()) {
        engine::RefPtr<RoomDecorationItem> item = engine::createAutoreleased<RoomDecorationItem>();
        // An element repeating an earlier id and index overwrites that item, whereas setRoomItems
        // would give it a new index. Elements that are not objects or fail to read are skipped.
        if (element.IsObject() && item->readFrom(element)) addItemToRoom(item.get());
    }
}
