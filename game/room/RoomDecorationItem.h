// One decoration placed in a room: which record, which instance, orientation and tile position.
#pragma once

#include "engine/base/RefPtr.h"
#include "game/room/DecorationTypes.h"

#include <rapidjson/document.h>

class DecorationItem;

class RoomDecorationItem : public engine::Ref {
public:
    // Tile x and y, height z in tile heights.
    struct Position {
        float x = 0;
        float y = 0;
        float z = 0;
    };

    static RoomDecorationItem* create(int id, int itemIndex, DecorationRotation rotation,
                                      const Position& position);
    RoomDecorationItem();
    ~RoomDecorationItem() override;
    bool init() { return true; }

    bool readFrom(const rapidjson::Value& value);
    // {"position": {"x", "y", "z" in hundredths}, "id", "rotation"}: the form saved rooms and
    // the room update request use.
    bool writeTo(rapidjson::Value& value, rapidjson::Document& doc) const;
    // Copies id, index, rotation, position and operation; `other` forgets its cached record.
    void copyTo(RoomDecorationItem* other) const;
    // The catalogue record, looked up once; `refresh` looks it up again.
    DecorationItem* getShopItem(bool refresh = false);
    void updateOperation(DecorationOperation op);
    // Same identity and rotation, positions within single-precision epsilon.
    bool equalTo(const RoomDecorationItem* other) const;

    int getId() const { return id_; }
    void setId(int id) { id_ = id; }
    int getItemIndex() const { return itemIndex_; }
    void setItemIndex(int index) { itemIndex_ = index; }
    DecorationRotation getRotation() const { return rotation_; }
    void setRotation(DecorationRotation rotation) { rotation_ = rotation; }
    const Position& getPosition() const { return position_; }
    void setPosition(const Position& position) { position_ = position; }
    DecorationOperation getOperation() const { return operation_; }
    void setOperation(DecorationOperation op) { operation_ = op; }

private:
    int id_ = -1;
    int itemIndex_ = -1;
    DecorationRotation rotation_ = Rotation0;
    Position position_;
    DecorationOperation operation_ = OperationNone;
    engine::RefPtr<DecorationItem> shopItem_;
};
