// The room's points for run scripts.
#include "game/room/RoomScriptPoints.h"

#include "engine/platform/ScriptPoints.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "game/room/IsometricScene.h"
#include "game/room/TileMapUtility.h"

#include <cstdlib>

namespace {

// Turns two kinds of named script point, a tile and a placed item, into world positions. Each
// lookup starts afresh: a depth-first search takes the first visible room under the running scene,
// two numbers are parsed from the arguments, and the point goes through a node's world transform,
// so it follows the current zoom and pan. When a lookup returns false, out has not been touched.
IsometricScene* findRoom(engine::Node* node)
{
    // A hidden node hides its whole subtree from the search, so a room under an invisible parent
    // is not found. The null test also covers there being no running scene.
    if (!node || !node->isVisible()) return nullptr;
    if (auto* room = dynamic_cast<IsometricScene*>(node)) return room;
    for (engine::Node* child : node->getChildren())
        if (IsometricScene* room = findRoom(child)) return room;
    return nullptr;
}

// Doubles, so that nine-digit decoration ids come through whole.
bool readNumbers(const std::vector<std::string>& args, double& a, double& b)
{
    if (args.size() != 2) return false;
    char* end = nullptr;
    a = std::strtod(args[0].c_str(), &end);
    // strtod stops at the first character it cannot use, so "12x" leaves end at "x" and is
    // refused. An empty string leaves end at the terminator and would pass as 0 without its own
    // test.
    if (args[0].empty() || *end) return false;
    b = std::strtod(args[1].c_str(), &end);
    return !args[1].empty() && !*end;
}

} // namespace

void registerRoomScriptPoints()
{
    engine::registerScriptPoint("tile", [](const std::vector<std::string>& args, engine::Vec2& out) {
        double x = 0, y = 0;
        IsometricScene* room = findRoom(engine::Director::getInstance()->getRunningScene());
        if (!room || !readNumbers(args, x, y) || !room->getObjectsLayer()) return false;
        const engine::Vec2 centre = TileMapUtility::TileXY2PositionXY({float(x), float(y)}, room->getTileSize(), room->getMapSize(),
                                                                      room->getMapPosition());
        out = room->getObjectsLayer()->convertToWorldSpace(centre);
        return true;
    });
    engine::registerScriptPoint("item", [](const std::vector<std::string>& args, engine::Vec2& out) {
        double id = 0, index = 0;
        IsometricScene* room = findRoom(engine::Director::getInstance()->getRunningScene());
        if (!room || !readNumbers(args, id, index) || !room->getObjectsLayer()) return false;
        for (DecorationSprite* sprite : room->getObjectSprites()) {
            if (sprite->getDecorationId() != int(id) || sprite->getItemIndex() != int(index)) continue;
            // The middle of its first picture, where a finger would go; the box's without one.
            if (engine::Sprite* picture = sprite->getImageNode(0)) {
                const engine::Size& size = picture->getContentSize();
                out = picture->convertToWorldSpace({size.width / 2, size.height / 2});
                return true;
            }
            const engine::Rect bounds = TileMapUtility::TileRect2ScreenBoundRect(
                sprite->getObjectTileRect3D(sprite->getRotation()), room->getTileSize(), room->getMapSize());
            const engine::Vec2 centre{bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2};
            // The bounds were computed without the map position, so it is added here before the
            // conversion to world space.
            out = room->getObjectsLayer()->convertToWorldSpace(centre + room->getMapPosition());
            return true;
        }
        return false;
    });
}
