// One placed decoration on screen: its layer images, box, hit test, drag record and surface.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "game/room/DecorationItem.h"
#include "game/room/IsometricObject3D.h"
#include "game/room/RoomDecorationItem.h"
#include "game/room/SingleTouchDelegate.h"
#include "game/room/SingleTouchRecognizer.h"

#include <opencv2/core.hpp>

#include <map>
#include <vector>

namespace engine {
class Sprite;
}
class DecorationSpriteDelegate;

// Placed by its bottom-left corner. Furniture that takes items on top has a surface grid of
// its footprint at Rotation0 (yl rows, xw columns) holding the tags of the sprites standing
// there; the grid does not turn with the sprite, cells are mapped through the rotation.
class DecorationSprite : public IsometricObject3D, public engine::Layer, public SingleTouchDelegate {
public:
    static DecorationSprite* create(RoomDecorationItem* item, const engine::Size& tileSize,
                                    const engine::Size& mapSize);
    ~DecorationSprite() override;
    using engine::Layer::init; // the layer's own init stays callable beside this one
    bool init(RoomDecorationItem* item, const engine::Size& tileSize, const engine::Size& mapSize)
    {
        return initWithModel(item, tileSize, mapSize);
    }

    // The origin moves the items on top along (x, y and z by the same change).
    void setObjectTileOrigin(const engine::Vec2& origin) override;
    void setObjectTileOrigin(const engine::Vec2& origin, float z) override;

    virtual bool initWithModel(RoomDecorationItem* item, const engine::Size& tileSize,
                               const engine::Size& mapSize);
    virtual void setOpacity(uint8_t opacity, bool withTop);
    virtual int getSpriteTag() const { return spriteTag_; }
    virtual void setSpriteTag(int tag) { spriteTag_ = tag; }
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onSingleTouchMoving(engine::Touch* touch, engine::Event* event) override;
    void onSingleTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onSingleTapped(engine::Touch* touch, engine::Event* event) override;
    // A programmatic drag step: the first call (at rest) begins the drag.
    virtual void moveOffset(const engine::Vec2& offset);
    // `point` in the sprite's node space.
    virtual bool containsPoint(const engine::Vec2& point);
    virtual engine::Vec2 getTouchStartPosition() const { return touchStart_; }
    virtual engine::Vec2 getTouchEndPosition() const { return touchEnd_; }
    virtual engine::Vec2 getTouchTotalOffset() const { return touchOffset_; }
    virtual DecorationRotation getTouchStartRotation() const { return touchStartRotation_; }
    virtual ZOrderSort::Rect getTouchStartTileRect() const { return touchStartBox_; }
    virtual void setTouchStartTileRect(const ZOrderSort::Rect& box) { touchStartBox_ = box; }
    virtual void updateToModel();
    virtual void updateFromModel(const engine::Size& tileSize, const engine::Size& mapSize,
                                 const engine::Vec2& mapPosition);

    using engine::Layer::setPosition;
    using engine::Node::setOpacity;
    // Bottom-left corner at that of the box's screen rectangle, plus the map's position.
    void setPosition(const engine::Size& tileSize, const engine::Size& mapSize,
                     const engine::Vec2& mapPosition, bool withTop);

    // The decoration's rotation (the node itself is never turned on screen).
    DecorationRotation getRotation() const { return IsometricObject3D::getRotation(); }
    // Turns the box, the images and the items on top (which keep their surface cells).
    void rotateTo(DecorationRotation rotation);
    bool canRotateTo(DecorationRotation rotation) const;
    // The first of the rotation turned by 90°, 180°, 270° that can be taken; −1 for none.
    DecorationRotation nextValidRotation() const;
    DecorationRotation getDisplayRotation() const;
    void setSpriteFlippedX(bool flip);

    void enableSingleTouch(DecorationSpriteDelegate* delegate, SingleTouchMode mode);
    void disableSingleTouch();
    void resetMoveStatus();
    bool isAtRest() const { return rest_; }
    bool isTouchEnabled() const { return recognizer_ != nullptr; }

    // On the one-tile ring just outside the footprint.
    bool isAroundSprite(const engine::Vec2& tilePoint) const;

    DecorationItem* getShopItem() const;
    int getCategoryID() const;
    int getDecoPosition() const;
    int getBubbleID() const;
    int getActivityID() const;
    RoomDecorationItem* getModel() const { return model_.get(); }
    int getDecorationId() const { return decorationId_; }
    int getItemIndex() const { return itemIndex_; }
    // Whether the sprite is drawn as flat (rugs, mats: height 0 or none given).
    bool isFlat() const { return !(getObjectZHeight() > 0); }

    bool addBubble(engine::Node* bubble);
    // The bubble shown, forgotten by the sprite.
    engine::Node* getBubble();
    bool addActivity(engine::Node* node);

    // Surface grid; false or empty without one.
    bool hasSurface() const { return !surface_.empty(); }
    bool canPlaceOnTop() const;
    // `box` at floor level as the user drags it: inside the footprint grown by 0.4 tiles once
    // lifted by this sprite's height.
    bool canPlaceObjectOnTop(const ZOrderSort::Rect& box) const;
    bool canMoveSprite(DecorationSprite* sprite, const ZOrderSort::Rect& to, const ZOrderSort::Rect& from) const;
    bool moveObjectOnMap(DecorationSprite* sprite, const ZOrderSort::Rect& to, const ZOrderSort::Rect& from);
    // The surface cells of a box resting exactly on this sprite; empty otherwise.
    engine::Rect getMatRect(const ZOrderSort::Rect& box) const;
    engine::Vec2 getMatXYAtTileXY(const engine::Vec2& tilePoint) const;
    bool setMapMatTag(const engine::Rect& rect, int tag);
    bool allMapMatTag(const engine::Rect& rect, int tagA, int tagB) const;
    bool hasTopSprite() const;
    std::vector<int> getTopSpriteTags() const;
    void spliteTileRect(DecorationSprite* sprite, const ZOrderSort::Rect& box,
                        std::vector<ZOrderSort::Point3D>& outValid,
                        std::vector<ZOrderSort::Point3D>& outInvalid) const;
    const cv::Mat& getSurfaceGrid() const { return surface_; }

    // The sprites standing on this one.
    const std::vector<engine::RefPtr<DecorationSprite>>& getTopSprites() const { return topSprites_; }
    void addTopSprite(DecorationSprite* sprite);
    void removeTopSprite(DecorationSprite* sprite);
    // Cells of the surface that hold `tag`, cleared.
    void clearSurfaceTag(int tag);

    engine::Sprite* getImageNode(int layerIndex) const;
    const engine::Size& getTileSize() const { return tileSize_; }
    const engine::Size& getMapSize() const { return mapSize_; }

private:
    bool showImagesOf(DecorationRotation rotation);
    void resetDragRecord(const engine::Vec2& point);
    // The surface cell of a tile point, when it lies on the grid.
    bool surfaceCell(const engine::Vec2& tilePoint, cv::Point& cell) const;

    engine::Size tileSize_, mapSize_;
    engine::RefPtr<RoomDecorationItem> model_;
    int decorationId_ = -1;
    int itemIndex_ = -1;
    std::map<int, engine::Sprite*> imageNodes_; // children of this node
    DecorationRotation shownRotation_ = RotationNone;
    int spriteTag_ = -1;
    DecorationSpriteDelegate* delegate_ = nullptr;
    engine::RefPtr<SingleTouchRecognizer> recognizer_;
    engine::Vec2 touchStart_, touchEnd_, touchOffset_;
    bool rest_ = true;
    DecorationRotation touchStartRotation_ = Rotation0;
    ZOrderSort::Rect touchStartBox_;
    engine::Node* bubble_ = nullptr;
    bool acceptsTop_ = false;
    cv::Mat surface_;
    std::vector<engine::RefPtr<DecorationSprite>> topSprites_;
};
