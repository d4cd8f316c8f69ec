// The node that shows one room: map, coverings, decoration sprites and occupancy grids.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "game/avatar/pathfinding/PathPlanner.h"
#include "game/room/DecorationItem.h"
#include "game/room/DecorationManager.h"
#include "game/room/DecorationSprite.h"
#include "game/room/DecorationSpriteDelegate.h"
#include "game/room/KeptOrder.h"
#include "game/room/RoomTileMap.h"

#include <opencv2/core.hpp>

#include <map>
#include <set>
#include <vector>

namespace engine {
class TMXLayer;
}

// Grids are H rows × W columns of 32-bit ints, cell (mat x, mat y) at column x, row y.
// Tall sprites are recorded in the base grid, flat ones (height ≤ 0) in the flat grid; a
// flat tag has bit 30 set, so a flat item may lie under a tall one but two of a kind never
// share a cell. Raised items are recorded on their support's surface grid instead.
//
// Items of a room that are not shown land in one of two lists: invalid (the placement rules
// refused them: the editor drops these) or unavailable (no content for them here, or they
// need a newer game: they stay in the room content untouched).
class IsometricScene : public engine::Layer, public DecorationSpriteDelegate {
public:
    static constexpr int kVoidCell = 100000000;
    static constexpr int kFlatTagBit = 0x40000000;
    static constexpr int kDefaultFloorId = 100120000;
    static constexpr int kDefaultWallId = 100110000;

    static IsometricScene* create(const engine::Size& viewSize);
    ~IsometricScene() override;
    using engine::Layer::init; // the layer's own init stays callable beside this one
    bool init(const engine::Size& viewSize) { return initWithViewSize(viewSize); }
    virtual bool initWithViewSize(const engine::Size& viewSize);

    void onEnter() override;
    void onExit() override;

    virtual const RoomItemList& getRoomItems() const { return roomItems_; }
    virtual void setRoomItems(const RoomItemList& items) { roomItems_ = items; }
    virtual const RoomItemList& getInvalidRoomItems() const { return invalidItems_; }
    virtual void setInvalidRoomItems(const RoomItemList& items) { invalidItems_ = items; }
    virtual const engine::Rect& getFloorZone() const { return floorZone_; }
    virtual void setFloorZone(const engine::Rect& rect) { floorZone_ = rect; }
    virtual const engine::Rect& getWallLeftZone() const { return wallLeftZone_; }
    virtual void setWallLeftZone(const engine::Rect& rect) { wallLeftZone_ = rect; }
    virtual const engine::Rect& getWallRightZone() const { return wallRightZone_; }
    virtual void setWallRightZone(const engine::Rect& rect) { wallRightZone_ = rect; }
    virtual RoomTileMap* getTileMap() const { return tileMap_.get(); }
    virtual void setTileMap(RoomTileMap* map) { tileMap_ = map; }
    virtual DecorationSpriteDelegate* getSpriteDelegate() const { return spriteDelegate_; }
    virtual void setSpriteDelegate(DecorationSpriteDelegate* delegate) { spriteDelegate_ = delegate; }
    // The map file; tests load their own.
    virtual RoomTileMap* loadTileMap();
    virtual void loadFloorDown();
    virtual void loadRoomGrid();
    void onDecorationSpriteClicked(DecorationSprite* sprite, const engine::Vec2& point) override;
    void onDecorationSpriteMoveBegin(DecorationSprite* sprite, const engine::Vec2& point) override;
    void onDecorationSpriteMoving(DecorationSprite* sprite, const engine::Vec2& previousPoint,
                                  const engine::Vec2& point) override;
    void onDecorationSpriteMoveEnd(DecorationSprite* sprite, const engine::Vec2& point) override;
    virtual void enableTouchDecorationSprite(DecorationSpriteDelegate* delegate, int mode);
    virtual void disableTouchDecorationSprite();

    // Items that could not be built for want of content (or of a newer game).
    const RoomItemList& getUnavailableRoomItems() const { return unavailableItems_; }

    // Content
    void reloadData(const RoomItemList& items);
    void updateToModel();
    RoomDecorationItem* getRoomItemForFloor() const;
    RoomDecorationItem* getRoomItemForWall() const;
    // Each replaces the layer it covers (the map's own or an earlier covering); on failure
    // nothing changes.
    bool loadRoomFloor(RoomTileMap* map, RoomDecorationItem* item, bool useDefault);
    bool loadRoomWall(RoomTileMap* map, RoomDecorationItem* item, bool useDefault);
    void addChildToBackgroundLayer(engine::Node* node, int localZOrder = 0);
    // A decoration sprite gets its tag (and touch, when touch is on).
    void addChildToObjectsLayer(engine::Node* node, int localZOrder = 0);
    void addChildToForegroundLayer(engine::Node* node, int localZOrder = 0);
    void setFloorGridVisible(bool visible, uint8_t opacity);
    void setWallGridVisible(bool visible, uint8_t opacity);

    // Sprites
    DecorationSprite* addSprite(RoomDecorationItem* item);
    // The same, telling whether a sprite could be built at all (content) when none is added.
    DecorationSprite* addSprite(RoomDecorationItem* item, bool& outBuildable);
    bool removeSprite(DecorationSprite* sprite);
    bool moveSprite(DecorationSprite* sprite, const ZOrderSort::Rect& to, const ZOrderSort::Rect& from);
    void rotateSprite(DecorationSprite* sprite, DecorationRotation rotation);
    bool canMoveSprite(DecorationSprite* sprite, const ZOrderSort::Rect& to, const ZOrderSort::Rect& from);
    bool isValidForSprite(DecorationSprite* sprite, const ZOrderSort::Rect& rect)
    {
        return canMoveSprite(sprite, rect, rect);
    }
    bool canRotateSprite(DecorationSprite* sprite, DecorationRotation rotation);
    bool moveObjectOnMap(DecorationSprite* sprite, const ZOrderSort::Rect& to, const ZOrderSort::Rect& from);
    void spliteTileRect(DecorationSprite* sprite, const ZOrderSort::Rect& box,
                        std::vector<ZOrderSort::Point3D>& outValid,
                        std::vector<ZOrderSort::Point3D>& outInvalid);
    void clearRoomObjects();
    // Drawing orders from base up, back to front; extra boxes (avatars) are inserted into
    // the furniture order.
    void resortSprites(int base);
    void resortSprites(const std::vector<ZOrderSort::Object*>& extraBoxes, int base);
    int defaultSortBase() const { return -int(mapSize_.width + mapSize_.height) - 1; }
    // How the last re-sort came by the furniture order: kept, the moved boxes re-placed, or
    // sorted anew.
    ZOrderSort::KeptOrder::Update getLastOrderUpdate() const { return furnitureOrder_.lastUpdate(); }
    std::vector<DecorationSprite*> getObjectSprites() const;
    std::vector<DecorationSprite*> getObjectSprites(const std::vector<int>& tags) const;
    std::vector<DecorationSprite*> getObjectsChildren(int categoryId) const;
    std::vector<DecorationSprite*> getObjectsChildrenByID(int id) const;

    // Queries
    MapZone getMapZoneForTileRect(const ZOrderSort::Rect& rect, int decoPosition, DecorationRotation rotation) const;
    MapZone getMapZoneForTileXY(const engine::Vec2& point, int decoPosition, DecorationRotation rotation) const;
    MapZone getMapZoneForMatRect(const engine::Rect& rect) const;
    MapZone getMapZoneForMatXY(const engine::Vec2& point) const;
    int getMapMatTag(const engine::Vec2& matPoint, bool baseOnly) const;
    bool setMapMatTag(const engine::Rect& matRect, MapZone zone, int tag, bool flatGrid);
    bool allMapMatTag(const engine::Rect& matRect, int tagA, int tagB, bool flatGrid) const;
    void initMapMat(const engine::Size& size);
    DecorationSprite* getSpriteAtTileXY(const engine::Vec2& matPoint, bool baseOnly) const;
    DecorationSprite* getClosetSpriteAtTileXY(const engine::Vec2& matPoint) const;
    // `screenPoint` in world space; the front-most sprite of each group answers first.
    DecorationSprite* getSpriteAt(const engine::Vec2& screenPoint, bool skipFlat) const;
    int getEmptyTileCount() const;
    engine::Vec2 getClosetEmptyTileXY(DecorationSprite* sprite, const engine::Vec2& from,
                                      const engine::Vec2& towards, bool& outFound) const;
    void buildPathPlanner(const engine::Size& size);
    std::vector<cv::Point> findPath(const engine::Vec2& from, const engine::Vec2& to, bool flag);

    const cv::Mat& getBaseGrid() const { return baseGrid_; }
    const cv::Mat& getFlatGrid() const { return flatGrid_; }
    const engine::Size& getMapSize() const { return mapSize_; }
    const engine::Size& getTileSize() const { return tileSize_; }
    engine::Vec2 getMapPosition() const;
    int getTouchMode() const { return touchMode_; }
    const std::set<int>& getUsedTags() const { return usedTags_; }
    // Tags holding the cells of unavailable items whose footprint is known.
    const std::set<int>& getReservedTags() const { return reservedTags_; }
    engine::Node* getObjectsLayer() const { return objectsLayer_.get(); }
    engine::Node* getForegroundLayer() const { return foregroundLayer_.get(); }
    engine::Node* getBackgroundLayer() const { return backgroundLayer_.get(); }

protected:
    void loadRoomEntity();
    void updateFromModels();
    // Places the items; returns those the placement rules refused.
    RoomItemList loadRoomObjects(RoomTileMap* map, const RoomItemList& items);
    int getValidSpriteTag(float zHeight);

private:
    bool loadZones();
    void clearZonesInGrids();
    void releaseTag(int tag);
    // Ready a decoration sprite for the scene: tag, lookup, touch.
    void adoptSprite(DecorationSprite* sprite);
    cv::Mat& gridFor(bool flat) { return flat ? flatGrid_ : baseGrid_; }
    const engine::Rect& zoneRect(MapZone zone) const;
    bool matRectOf(const ZOrderSort::Rect& box, MapZone zone, engine::Rect& out) const;
    DecorationSprite* supportUnder(const ZOrderSort::Rect& box, DecorationSprite* self) const;
    bool cellsHoldTagOrFree(const engine::Rect& r, int tag, bool flat) const;
    void clearTagCells(const engine::Rect& r, int tag, bool flat);
    // Every cell holding the sprite's tag, in the grids and on any surface, freed.
    void clearTagEverywhere(DecorationSprite* sprite);
    void placeOnScreen(DecorationSprite* sprite, bool withTop);
    void reserveCells(RoomDecorationItem* item, DecorationItem* record);
    bool isInsideGrid(int x, int y) const;
    void dragStep(DecorationSprite* sprite);
    void applyOrders(const std::vector<engine::Node*>& nodes, int base);

    engine::RefPtr<engine::Layer> backgroundLayer_, objectsLayer_, foregroundLayer_;
    engine::RefPtr<RoomTileMap> tileMap_;
    engine::Size mapSize_, tileSize_, viewSize_;
    RoomItemList roomItems_, invalidItems_, unavailableItems_;
    std::set<int> usedTags_;
    std::set<int> reservedTags_;
    std::map<int, DecorationSprite*> spritesByTag_; // children of the objects layer
    int tagCounter_ = 0;
    cv::Mat baseGrid_, flatGrid_;
    engine::Rect floorZone_, wallLeftZone_, wallRightZone_;
    engine::RefPtr<engine::TMXLayer> floorGrid_, wallGridLeft_, wallGridRight_;
    int touchMode_ = -1;
    bool touchEnabled_ = false;
    DecorationSpriteDelegate* spriteDelegate_ = nullptr;
    engine::RefPtr<PathPlanner> planner_;
    bool loading_ = false;
    // The last furniture order, reused while no decoration box changed (avatars re-inserted
    // every few frames while walking) and re-placing only what a move changed.
    ZOrderSort::KeptOrder furnitureOrder_;
};
