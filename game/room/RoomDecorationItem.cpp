// Placed items: their saved form, edit marks and identity.
#include "game/room/RoomDecorationItem.h"

#include "engine/base/Log.h"
#include "game/catalogue/JsonFields.h"
#include "game/room/DecorationItem.h"
#include "game/room/DecorationManager.h"

#include <cmath>
#include <limits>

// Keeps a placed item's id, index, rotation and position, moves them to and from JSON, and folds
// successive edits into one pending operation. Neither readFrom nor writeTo touches the item index
// or the pending operation, so those have to come from create, copyTo or updateOperation. The
// catalogue entry is looked up by id on demand and cached.
RoomDecorationItem::RoomDecorationItem() = default;
RoomDecorationItem::~RoomDecorationItem() = default;

RoomDecorationItem* RoomDecorationItem::create(int id, int itemIndex, DecorationRotation rotation,
                                               const Position& position)
{
    auto* item = engine::createAutoreleased<RoomDecorationItem>();
    item->id_ = id;
    item->itemIndex_ = itemIndex;
    item->rotation_ = rotation;
    item->position_ = position;
    return item;
}

// On failure the object may be partly changed: a rejected position leaves the new id and rotation
// in place but the old position.
bool RoomDecorationItem::readFrom(const rapidjson::Value& value)
{
    id_ = json::getInt(value, "id", -1);
    if (id_ == -1) {
        engine::log("RoomDecorationItem::readFrom:  id(-1), no id founded in json");
        return false;
    }
    int rotation = json::getInt(value, "rotation", -1);
    rotation_ = rotation >= Rotation0 && rotation <= Rotation270 ? DecorationRotation(rotation) : Rotation0;

    const rapidjson::Value* position = json::member(value, "position");
    if (!position) {
        // An absent position is accepted as the default one, while a position lacking x or y reads
        // -1 there and is rejected below.
        position_ = {};
        return true;
    }
    int x = json::getInt(*position, "x", -1);
    int y = json::getInt(*position, "y", -1);
    // Heights are saved in hundredths: 150 in the JSON becomes 1.5 here, and writeTo multiplies it
    // back to 150.
    float z = json::getFloat(*position, "z", 0) / 100.0f;
    if (x < 0 || y < 0 || z < 0) {
        engine::log("x(%d) y(%d) z(%.2f), invalid position", x, y, double(z));
        return false;
    }
    position_ = {float(x), float(y), z};
    return true;
}

bool RoomDecorationItem::writeTo(rapidjson::Value& value, rapidjson::Document& doc) const
{
    auto& allocator = doc.GetAllocator();
    value.SetObject();
    rapidjson::Value position(rapidjson::kObjectType);
    // The cast drops any fraction, so an x of 3.7 is saved as 3.
    position.AddMember("x", int(position_.x), allocator);
    position.AddMember("y", int(position_.y), allocator);
    position.AddMember("z", double(position_.z) * 100.0, allocator);
    value.AddMember("position", position, allocator);
    value.AddMember("id", id_, allocator);
    value.AddMember("rotation", int(rotation_), allocator);
    return true;
}

void RoomDecorationItem::copyTo(RoomDecorationItem* other) const
{
    if (!other || other == this) return;
    other->id_ = id_;
    other->itemIndex_ = itemIndex_;
    other->rotation_ = rotation_;
    other->position_ = position_;
    other->operation_ = operation_;
    // The cached entry belonged to the old id; dropping it makes the next getShopItem look up the
    // new one.
    other->shopItem_.reset();
}

DecorationItem* RoomDecorationItem::getShopItem(bool refresh)
{
    if (refresh) shopItem_.reset();
    // A lookup that finds nothing is not remembered, so the next call tries again.
    if (!shopItem_) shopItem_ = DecorationManager::getInstance()->getShopItemByID(id_);
    return shopItem_.get();
}

// Add then Delete cancels out to None, Delete then Add becomes ReAdd, and a Delete after that
// gives Delete again. Other requests on a pending Add or Delete are ignored.
void RoomDecorationItem::updateOperation(DecorationOperation op)
{
    switch (operation_) {
    case OperationNone:
    case OperationReAdd:
        operation_ = op;
        break;
    case OperationAdd:
        if (op == OperationDelete) operation_ = OperationNone;
        break;
    case OperationDelete:
        if (op == OperationAdd) operation_ = OperationReAdd;
        break;
    }
}

// The pending operation is not compared, so items differing only in that are equal.
bool RoomDecorationItem::equalTo(const RoomDecorationItem* other) const
{
    constexpr float epsilon = std::numeric_limits<float>::epsilon();
    return other && other->id_ == id_ && other->itemIndex_ == itemIndex_ &&
           other->rotation_ == rotation_ && std::fabs(other->position_.x - position_.x) <= epsilon &&
           std::fabs(other->position_.y - position_.y) <= epsilon &&
           std::fabs(other->position_.z - position_.z) <= epsilon;
}
