// A scroll screen holding a background picture and a room scene.
#include "game/room/ScrollMapScene.h"

#include <algorithm>

// Builds a screen that scrolls a room together with an optional background. init sets up the
// scroll layer through the base class, adds the background before the room, then keeps the room's
// map and sizes for the getters. The overridable loaders and the room factory are called from
// within init, so whatever they depend on must be ready by then. The remaining methods forward to
// the room and do nothing or return a neutral value without one.
ScrollMapScene* ScrollMapScene::create(const engine::Size& size)
{
    return engine::createAutoreleased<ScrollMapScene>(size);
}

bool ScrollMapScene::init(const engine::Size& size)
{
    if (!ScrollScene::init(size)) return false;
    if (engine::Node* background = loadBackground()) {
        const engine::Size& picture = background->getContentSize();
        // Guards the divisions below; a picture without a size keeps its own scale.
        if (picture.width > 0 && picture.height > 0) {
            // The larger ratio makes the picture cover both axes, and 1.2 adds a margin. For a
            // layer of 1000 by 800 and a picture of 500 by 200, the ratios are 2 and 4, so the
            // scale is 4.8.
            background->setScale(1.2f * std::max(size.height / picture.height, size.width / picture.width));
        }
        background->setAnchorPoint({0.5f, 0.5f});
        background->setPosition(size.width / 2, size.height / 2);
        addChildToScrollLayer(background);
    }
    isometricScene_ = createIsometricScene(size);
    if (!isometricScene_) return false;
    isometricScene_->setRoomItems(loadRoomItems());
    // The lift is added to the position the room already has, so it must follow the room's
    // creation.
    if (raisedLayout_) isometricScene_->setPositionY(isometricScene_->getPositionY() + kRaisedLayoutLift);
    addChildToScrollLayer(isometricScene_.get());
    tileMap_ = isometricScene_->getTileMap();
    mapSize_ = isometricScene_->getMapSize();
    tileSize_ = isometricScene_->getTileSize();
    return true;
}

void ScrollMapScene::addChildToBackground(engine::Node* node, int localZOrder)
{
    if (isometricScene_) isometricScene_->addChildToBackgroundLayer(node, localZOrder);
}

void ScrollMapScene::addChildToObjects(engine::Node* node, int localZOrder)
{
    if (isometricScene_) isometricScene_->addChildToObjectsLayer(node, localZOrder);
}

void ScrollMapScene::addChildToForground(engine::Node* node, int localZOrder)
{
    if (isometricScene_) isometricScene_->addChildToForegroundLayer(node, localZOrder);
}

int ScrollMapScene::getTileMapTag(const engine::Vec2& matPoint, bool baseOnly) const
{
    return isometricScene_ ? isometricScene_->getMapMatTag(matPoint, baseOnly) : 0;
}

engine::Vec2 ScrollMapScene::getClosetEmptyTileXY(const engine::Vec2& from, const engine::Vec2& towards,
                                                  bool& outFound) const
{
    if (!isometricScene_) {
        // Clearing the flag tells the caller that the returned start point is not a found tile.
        outFound = false;
        return from;
    }
    return isometricScene_->getClosetEmptyTileXY(nullptr, from, towards, outFound);
}

std::vector<cv::Point> ScrollMapScene::findPath(const engine::Vec2& from, const engine::Vec2& to, bool flag)
{
    return isometricScene_ ? isometricScene_->findPath(from, to, flag) : std::vector<cv::Point>{};
}
