// A scroll screen holding a background picture and a room scene.
#pragma once

#include "game/room/IsometricScene.h"
#include "game/room/ScrollScene.h"

class ScrollMapScene : public ScrollScene {
public:
    static constexpr float kRaisedLayoutLift = 100;

    static ScrollMapScene* create(const engine::Size& size);
    bool init(const engine::Size& size) override;

    virtual RoomTileMap* getTiledMap() const { return tileMap_.get(); }
    virtual IsometricScene* getIsometricScene() const { return isometricScene_.get(); }
    // The picture behind the room, or null.
    virtual engine::Node* loadBackground() { return nullptr; }
    // The items the room shows at first.
    virtual RoomItemList loadRoomItems() { return {}; }

    void addChildToBackground(engine::Node* node, int localZOrder = 0);
    void addChildToObjects(engine::Node* node, int localZOrder = 0);
    void addChildToForground(engine::Node* node, int localZOrder = 0);
    int getTileMapTag(const engine::Vec2& matPoint, bool baseOnly) const;
    engine::Vec2 getClosetEmptyTileXY(const engine::Vec2& from, const engine::Vec2& towards, bool& outFound) const;
    std::vector<cv::Point> findPath(const engine::Vec2& from, const engine::Vec2& to, bool flag);

    bool isRaisedLayout() const { return raisedLayout_; }
    // Before init: the editor lifts the room to make room for its panels.
    void setRaisedLayout(bool raised) { raisedLayout_ = raised; }
    const engine::Size& getMapSize() const { return mapSize_; }
    const engine::Size& getTileSize() const { return tileSize_; }

protected:
    // The room scene of this screen; tests give it their own map.
    virtual IsometricScene* createIsometricScene(const engine::Size& size) { return IsometricScene::create(size); }

private:
    engine::RefPtr<IsometricScene> isometricScene_;
    engine::RefPtr<RoomTileMap> tileMap_;
    engine::Size mapSize_, tileSize_;
    bool raisedLayout_ = false;
};
