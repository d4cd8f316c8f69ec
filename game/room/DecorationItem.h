// The catalogue record of one decoration: kind, size in tiles, images per orientation.
#pragma once

#include "game/catalogue/MaterialBase.h"
#include "game/room/DecorationQuadItem.h"

#include <map>

class DecorationItem : public MaterialBase {
public:
    enum DecoPosition {
        DecoPositionFloor = 0,
        DecoPositionWall = 1,
        DecoPositionFloorCovering = 2,
        DecoPositionWallCovering = 3,
    };

    // 2^32: no height was given. A height is present exactly when it is below this.
    static constexpr float kUnsetHeight = 4294967296.0f;

    // Footprint width along tile x, depth along tile y, height in tile heights.
    struct TileSize3D {
        float xw = 1;
        float yl = 1;
        float zh = kUnsetHeight;
    };

    static DecorationItem* create(const rapidjson::Value& value);
    static DecorationItem* create(const std::string& path);
    DecorationItem() = default;
    bool init() { return true; }

    // Copies the catalogue fields and, unless `baseOnly`, the shapes (quads are shared).
    void copyTo(MaterialBase* other, bool baseOnly) override;
    MaterialBase* clone() override;
    using MaterialBase::readFrom;
    // With `summary` only the catalogue keys are read.
    bool readFrom(const rapidjson::Value& value, bool summary) override;
    // Catalogue keys only.
    bool writeTo(rapidjson::Value& value, rapidjson::Document& doc, bool flag) override;
    void clearTextureCache() override;

    DecorationItem* copy();
    bool writeTo(const std::string& path);

    bool canRotateTo(DecorationRotation rotation) const;
    std::vector<DecorationLayerItem*> getLayerItems(DecorationRotation rotation) const;
    std::string getImageFile(const std::string& name) const;
    std::string getImageFile(DecorationRotation rotation, int layerIndex) const;
    bool getFlipX(DecorationRotation rotation, int layerIndex) const;
    engine::Vec2 getActivityPosition(DecorationRotation rotation) const;
    int getActivityLayer(DecorationRotation rotation) const;
    bool hasPhysicsBody(DecorationRotation rotation) const;
    // `point` in the item's image coordinates.
    bool containsPoint(const engine::Vec2& point, DecorationRotation rotation) const;
    // The outline of the isometric box in tile widths and heights, origin bottom-left.
    const std::vector<engine::Vec2>& getBoundingShape(DecorationRotation rotation, bool rebuild);
    void addQuadItem(DecorationQuadItem* quad);
    DecorationQuadItem* getQuadItem(DecorationRotation rotation) const;

    DecoPosition getTypeId() const { return typeId_; }
    const TileSize3D& getTileSize3D() const { return tileSize3D_; }
    bool hasHeight() const { return tileSize3D_.zh < kUnsetHeight; }
    float getTopZ() const { return topZ_; }
    bool isPlaceOnTop() const { return placeOnTop_; }
    const std::map<DecorationRotation, engine::RefPtr<DecorationQuadItem>>& getQuads() const { return quads_; }
    int getActivityId() const { return activityId_; }
    int getBubbleId() const { return bubbleId_; }
    int getBubbleLayer() const { return bubbleLayer_; }
    const engine::Vec2& getBubblePosition() const { return bubblePosition_; }
    bool isSpecial() const { return isSpecial_; }
    int getStatus() const { return status_; }
    bool isSummaryOnly() const { return summaryOnly_; }
    // Records of a downloaded list find their outline files in their package.
    bool isFromDownloadedList() const { return fromDownloadedList_; }
    void setFromDownloadedList(bool downloaded) { fromDownloadedList_ = downloaded; }

private:
    DecoPosition typeId_ = DecoPositionFloorCovering;
    TileSize3D tileSize3D_;
    float topZ_ = -1;
    bool placeOnTop_ = false;
    std::map<DecorationRotation, engine::RefPtr<DecorationQuadItem>> quads_;
    std::vector<engine::Vec2> boundingShape0_;  // Rotation0 / Rotation180
    std::vector<engine::Vec2> boundingShape90_; // every other rotation
    int activityId_ = -1;
    int bubbleId_ = 0;
    int bubbleLayer_ = 0;
    engine::Vec2 bubblePosition_{-1, -1};
    bool isSpecial_ = false;
    int8_t status_ = -1;
    bool summaryOnly_ = false;
    bool fromDownloadedList_ = false;
};
