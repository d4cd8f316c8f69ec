// The player's avatar in a room: walks, furniture activities, tap markers and depth updates.
#include "game/avatar/CharacterRoomActions.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "game/app/AudioEngine.h"
#include "game/avatar/CharacterAI.h"
#include "game/room/TileMapUtility.h"

#include <cmath>

namespace {

// Moves the avatar between two places: the room's object layer, where it walks, and a piece of
// furniture, which takes it in for an activity. A tap becomes a list of actions from
// characterWalkAction, and for furniture performActivity is added as the last step. While an
// activity holds the avatar, busy_ is set and rememberedPosition_ keeps the spot to return to, so
// leaving goes through restoreCharaterToBackground before a new walk is planned. Each walk also
// holds a count on the timed depth updates, which run as long as the count is above zero.
constexpr const char* kZOrderKey = "avatar_zorder";

// Holds one count of the depth updates for as long as a walk lives: released by the walk's
// last step, or when the walk is replaced or stopped before it (its actions are dropped).
class ZOrderHold : public engine::Ref {
public:
    explicit ZOrderHold(CharacterRoomActions* owner) : owner_(owner) { owner_->startUpdateZOrder(); }
    ~ZOrderHold() override { finish(); }
    // May run twice, from the walk's last step and again from the destructor, but the count drops
    // once: the first call empties owner_ and the second returns early. The local pointer keeps
    // the owner alive until stopUpdateZOrder is done.
    void finish()
    {
        if (!owner_) return;
        engine::RefPtr<CharacterRoomActions> owner = std::move(owner_);
        owner->stopUpdateZOrder();
    }

private:
    engine::RefPtr<CharacterRoomActions> owner_;
};

// How the avatar faces at a piece of furniture, from the sprite's display rotation.
void activityFacing(DecorationSprite* sprite, bool& left, bool& front, bool& keepFacing)
{
    // The four rotations map to the four left/front pairs. For another value left and front stay
    // as the caller set them, and keepFacing tells attach not to turn the avatar.
    switch (sprite->getDisplayRotation()) {
    case Rotation0: left = true, front = true; break;
    case Rotation180: left = false, front = false; break;
    case Rotation90: left = false, front = true; break;
    case Rotation270: left = true, front = false; break;
    default: keepFacing = true; break;
    }
}

// Both callers pass whole tile numbers, so this is true just when the two tiles are the same.
bool lessThanOneTileApart(const engine::Vec2& a, const engine::Vec2& b)
{
    return std::fabs(a.x - b.x) < 1 && std::fabs(a.y - b.y) < 1;
}

} // namespace

CharacterRoomActions* CharacterRoomActions::create(ScrollMapScene* scene, Character* player)
{
    auto* actions = new CharacterRoomActions();
    actions->scene_ = scene;
    actions->player_ = player;
    actions->autorelease();
    return actions;
}

CharacterRoomActions::~CharacterRoomActions()
{
    // The scheduled function holds a bare pointer to this object, so it must be gone before the
    // object is.
    engine::Director::getInstance()->getScheduler()->unschedule(kZOrderKey, this);
    // The idle driver's callback holds a bare pointer too. Asking hasInstance first avoids
    // creating the driver only to clear it.
    if (drivesIdleWalk_ && CharacterAI::hasInstance()) CharacterAI::getInstance()->setWalkStart(nullptr);
}

// Takes off the map's position before converting, the reverse of pointOfTile, which adds it back.
// Without a room the point comes back unchanged. The integral form rounds down, not towards zero:
// (4.7, -0.2) gives (4, -1), so a point just outside the map is not pulled onto row 0.
engine::Vec2 CharacterRoomActions::tileAt(const engine::Vec2& point, bool integral) const
{
    IsometricScene* room = getRoomScene();
    if (!room) return point;
    engine::Vec2 tile = TileMapUtility::ScreenXY2TileXY(point - room->getMapPosition(), room->getTileSize(),
                                                        room->getMapSize());
    if (integral) tile = {std::floor(tile.x), std::floor(tile.y)};
    return tile;
}

engine::Vec2 CharacterRoomActions::pointOfTile(const engine::Vec2& tile) const
{
    IsometricScene* room = getRoomScene();
    if (!room) return tile;
    return TileMapUtility::TileXY2PositionXY(tile, room->getTileSize(), room->getMapSize()) + room->getMapPosition();
}

void CharacterRoomActions::noSpace()
{
    if (noSpace_) noSpace_(kNoSpaceText);
    else engine::log("%s", kNoSpaceText);
}

// Plans the walk in tiles, then turns the path into pairs of a turn and a move. The list is left
// to the caller to run, but the walking motion and sound begin here, and the last step is what
// stops the sound; so call this only when the list will be run at once. The early returns come
// before those effects, though a tap off the floor plays the hit sound, and the marker may already
// be showing.
Character::ActionList CharacterRoomActions::characterWalkAction(Character* avatar, const engine::Vec2& point,
                                                                bool showMarker)
{
    Character::ActionList list;
    IsometricScene* room = getRoomScene();
    if (!avatar || !getTileMap() || !room) return list;
    engine::Vec2 target = tileAt(point, true);
    if (room->getMapZoneForMatXY(target) != MapZoneFloor) {
        AudioEngine::getInstance()->playHitEffect();
        return list;
    }
    engine::Vec2 start = tileAt(avatar->getPosition(), true);
    // The avatar may stand on a tile that is taken, from which no path should start. The nearest
    // free tile is sought with the target as reference, or the zero vector when start and target
    // are the same tile.
    if (scene_->getTileMapTag(start, true) != 0) {
        bool found = false;
        const engine::Vec2 reference = lessThanOneTileApart(start, target) ? engine::Vec2::ZERO : target;
        start = scene_->getClosetEmptyTileXY(start, reference, found);
        if (!found) noSpace();
    }
    if (showMarker) showPointClick(pointOfTile(target));
    // A taken target is swapped for a free tile near it, with the start as reference. The marker
    // above was placed before this, so it stays where the player tapped.
    if (scene_->getTileMapTag(target, true) != 0) {
        bool found = false;
        const engine::Vec2 reference = lessThanOneTileApart(start, target) ? engine::Vec2::ZERO : start;
        target = scene_->getClosetEmptyTileXY(target, reference, found);
        if (!found) noSpace();
    }
    const engine::Size& mapSize = room->getMapSize();
    // Tiles count from 0, so a map 10 wide accepts x from 0 to 9. The target is checked again
    // because the search above may have found nothing.
    const bool inside = target.x >= 0 && target.y >= 0 && target.x <= mapSize.width - 1 && target.y <= mapSize.height - 1;
    if (!inside || scene_->getTileMapTag(target, true) != 0) return list;
    const std::vector<cv::Point> path = scene_->findPath(start, target, false);
    if (path.size() < 2) return list;

    // Made only once a path is certain, since creating it starts the depth updates. The steps
    // capture it, so it lives as long as one of them does, and dropping the list ends the updates.
    auto* made = new ZOrderHold(this);
    made->autorelease();
    engine::RefPtr<ZOrderHold> hold(made);
    // The steps run on the avatar itself, which drops them when it goes.
    Character* walker = avatar;
    engine::Vec2 from = avatar->getPosition();
    for (std::size_t i = 0; i < path.size(); ++i) {
        const engine::Vec2 next = pointOfTile({float(path[i].x), float(path[i].y)});
        const float distance = (next - from).length();
        // The path begins with the start tile; when the avatar is already within a point of its
        // centre, that step is skipped. Otherwise it first walks to the centre.
        if (i == 0 && distance < 1) continue;
        list.push_back(engine::CallFunc::create([walker, next, hold] { walker->autoSetDirection(next); }));
        // Duration follows distance to keep the speed even: 110 points at 220 per second take 0.5
        // seconds.
        list.push_back(engine::MoveTo::create(distance / kWalkSpeed, next));
        from = next;
    }
    list.push_back(engine::CallFunc::create([hold] {
        hold->finish();
        AudioEngine::getInstance()->stopWalkEffect();
    }));
    if (avatar->getMotionState() != "walk") avatar->setMotionState("walk");
    AudioEngine::getInstance()->stopWalkEffect();
    AudioEngine::getInstance()->playWalkEffect();
    return list;
}

// Leaving the activity comes first because the walk is planned from the avatar's position, which
// must be a position in the room again and not one inside the furniture.
void CharacterRoomActions::walkPlayerTo(const engine::Vec2& point)
{
    if (!player_) return;
    restoreCharaterToBackground();
    AudioEngine::getInstance()->stopWalkEffect();
    player_->startAction(characterWalkAction(player_, point, true), true);
}

void CharacterRoomActions::onDecorationSpriteClicked(DecorationSprite* sprite, const engine::Vec2&)
{
    IsometricScene* room = getRoomScene();
    if (!sprite || !player_ || !room) return;
    // A second tap on the furniture in use is ignored, so the activity is not restarted.
    if (busy_ && activitySprite_.get() == sprite) return;
    // Held for the whole call and by the walk's last step, so the sprite is still there on arrival
    // even if it has left the room.
    engine::RefPtr<DecorationSprite> keep(sprite);
    const engine::Size size = sprite->getContentSize();
    showMarkClick(sprite->getPosition() + engine::Vec2(size.width / 2, size.height));

    // Starts from the present facing, which is what remains when the sprite's rotation gives none.
    bool left = player_->isLeft(), front = player_->isFront(), keepFacing = false;
    activityFacing(sprite, left, front, keepFacing);

    const engine::Vec2 avatarTile = tileAt(player_->getPosition(), true);
    bool found = false;
    const engine::Vec2 tile = room->getClosetEmptyTileXY(sprite, sprite->getObjectTileOrigin(), avatarTile, found);
    const engine::Vec2 target = found ? pointOfTile(tile) : sprite->getPosition();
    if (busy_) restoreAllCharaterState();

    // Already next to the furniture: no walk is needed and the activity starts at once.
    if (sprite->isAroundSprite(avatarTile)) {
        performActivity(sprite, left, front, keepFacing);
        return;
    }
    Character::ActionList walk = characterWalkAction(player_, target, false);
    // A walk that goes somewhere has at least three actions: a turn, a move and the closing step.
    // Anything shorter means there is no way there, and the activity is not started.
    if (walk.size() < 2) return;
    engine::RefPtr<CharacterRoomActions> self(this);
    walk.push_back(engine::CallFunc::create(
        [self, keep, left, front, keepFacing] { self->performActivity(keep, left, front, keepFacing); }));
    player_->startAction(walk, sprite->getActivityID() < 1);
}

// Furniture with an activity ID below 1 has no activity, so the avatar just ends its walk there.
// Otherwise the action info decides: either the avatar stays in the room and acts beside the
// sprite, or it is attached, and then motion and sound wait until the sprite has accepted it.
void CharacterRoomActions::performActivity(DecorationSprite* sprite, bool left, bool front, bool keepFacing)
{
    if (!sprite || !player_) return;
    const int id = sprite->getActivityID();
    if (id < 1) return;
    const CharacterAI::ActionInfo info = CharacterAI::getActionInfoWithID(id, player_->getGender());
    if (!info.attached) {
        // Turns the avatar towards the sprite's middle: with x 300 and width 100 the centre is
        // 350, so an avatar at 200 passes true and one at 400 passes false.
        const float centre = sprite->getPositionX() + sprite->getContentSize().width / 2;
        player_->setDirection(centre > player_->getPositionX(), true);
        player_->setMotionState(info.motion);
        return;
    }
    if (!attach(sprite, left, front, keepFacing)) return;
    player_->setMotionState(info.motion);
    if (!info.sound.empty()) AudioEngine::getInstance()->playEffect(info.sound);
}

bool CharacterRoomActions::attach(DecorationSprite* sprite, bool left, bool front, bool keepFacing)
{
    AudioEngine::getInstance()->stopWalkEffect();
    if (!keepFacing) player_->setDirection(left, front);
    // Must be read while the avatar is still in the object layer; this is where putBack sets it
    // down. The busy flag is set only after the sprite accepts, and a refusal returns the avatar
    // to this spot.
    rememberedPosition_ = player_->getPosition();
    // Taken out of the object layer without cleaning up: this runs inside the avatar's own walk.
    engine::RefPtr<Character> keep(player_);
    player_->removeFromParentAndCleanup(false);
    if (sprite->addActivity(player_)) {
        busy_ = true;
        activitySprite_ = sprite;
        player_->hideShadow();
        return true;
    }
    putBack(player_);
    return false;
}

bool CharacterRoomActions::attachPlayerTo(DecorationSprite* sprite)
{
    if (!sprite || !player_ || !getRoomScene()) return false;
    // Leaves the old furniture first, otherwise attach would remember a position inside that
    // sprite as the place to return to.
    if (busy_) restoreCharaterToBackground();
    bool left = player_->isLeft(), front = player_->isFront(), keepFacing = false;
    activityFacing(sprite, left, front, keepFacing);
    return attach(sprite, left, front, keepFacing);
}

void CharacterRoomActions::putBack(Character* avatar)
{
    IsometricScene* room = getRoomScene();
    if (!avatar || !room) return;
    avatar->setPosition(rememberedPosition_);
    room->addChildToObjectsLayer(avatar);
}

void CharacterRoomActions::restoreCharaterToBackground()
{
    if (busy_ && player_) {
        engine::RefPtr<Character> keep(player_);
        // Clothes taken off for the activity go back on before the avatar appears in the room
        // again.
        if (player_->isTakeOff()) player_->restoreFromTempDress();
        player_->removeFromParentAndCleanup(false);
        putBack(player_);
        player_->showShadow();
        busy_ = false;
        // Sorts once by hand, because the timed updates run only during walks and the avatar has
        // just rejoined the layer.
        updateZOrder();
    }
    activitySprite_ = nullptr;
}

// Dropping the actions also drops a walk's closing step, which would have stopped the sound, so it
// is stopped here. The depth updates need no such care: the walk's hold releases them when its
// steps go.
void CharacterRoomActions::restoreCharaterMotionState()
{
    if (!player_) return;
    player_->stopMoveAction(true);
    player_->stopAllActions();
    player_->setMotionState("stand");
    AudioEngine::getInstance()->stopWalkEffect();
}

void CharacterRoomActions::restoreAllCharaterState()
{
    restoreCharaterToBackground();
    restoreCharaterMotionState();
}

void CharacterRoomActions::showMarker(engine::RefPtr<Effect>& marker, const std::string& name,
                                      const engine::Vec2& point, const engine::Vec2& anchor)
{
    IsometricScene* room = getRoomScene();
    if (!room) return;
    // Each marker is built on first use and then moved about for later taps. The tap marker goes
    // to the background layer and the other one to the foreground layer.
    if (!marker) {
        marker = Effect::create(name, point, false);
        if (!marker) return;
        marker->setVisible(false);
        if (name == "PointClick") room->addChildToBackgroundLayer(marker, 2);
        else room->addChildToForegroundLayer(marker, 2);
    }
    // A marker still playing from an earlier tap is stopped and its callback cleared, so the end
    // of the old movement cannot hide the new showing.
    if (marker->isVisible()) {
        marker->setVisible(false);
        marker->getAnimation()->stop();
        marker->getAnimation()->setMovementEventCallFunc(nullptr);
    }
    marker->setAnchorPoint(anchor);
    marker->setPosition(point);
    Effect* shown = marker.get();
    // The first movement event is its start: the marker goes when the movement completes.
    marker->getAnimation()->setMovementEventCallFunc(
        [shown](engine::armature::Armature*, engine::armature::MovementEventType kind, const std::string&) {
            if (kind == engine::armature::MovementEventType::COMPLETE) shown->setVisible(false);
        });
    marker->getAnimation()->playWithIndex(0, -1, 0);
    marker->setVisible(true);
}

void CharacterRoomActions::showPointClick(const engine::Vec2& point)
{
    showMarker(pointClick_, "PointClick", point, {0.5f, 0.1f});
}

void CharacterRoomActions::showMarkClick(const engine::Vec2& point)
{
    showMarker(markClick_, "MarkClick", point, {0.5f, 0});
}

// Walks the idle driver's own character, which need not be player_. The point has x from 320 to
// 1799 and y from 20 to 799. If there is nowhere to go the walk is empty, but the added step still
// hands control back to the driver, so idling goes on.
void CharacterRoomActions::setWalkCallback()
{
    drivesIdleWalk_ = true;
    CharacterAI::getInstance()->setWalkStart([this] {
        Character* owner = CharacterAI::getInstance()->getCharacter();
        if (!owner) return;
        std::mt19937& random = CharacterAI::random();
        const engine::Vec2 point{float(320 + random() % 1480), float(20 + random() % 780)};
        Character::ActionList walk = characterWalkAction(owner, point, false);
        walk.push_back(engine::CallFunc::create([] { CharacterAI::getInstance()->startAction(); }));
        owner->startAction(walk, true);
    });
}

// Counts the users so that overlapping walks share one timer: the first start schedules it, a
// second raises the count to 2, and only the stop that brings it back to 0 unschedules it.
void CharacterRoomActions::startUpdateZOrder()
{
    if (zOrderUpdates_++ > 0) return;
    engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { updateZOrder(dt); }, this,
                                                              kZOrderInterval, false, kZOrderKey);
}

void CharacterRoomActions::stopUpdateZOrder()
{
    // An extra stop is ignored, so the count cannot go below zero and swallow a later start.
    if (zOrderUpdates_ == 0) return;
    if (--zOrderUpdates_ > 0) return;
    engine::Director::getInstance()->getScheduler()->unschedule(kZOrderKey, this);
}

// Sorts the avatars of the object layer by a box one tile wide. The unrounded tile is used so that
// depth changes smoothly on the way: feet at (4.5, 3.2) give a box from (4.0, 2.7) to (5.0, 3.7),
// where a rounded tile would jump.
void CharacterRoomActions::updateZOrder(float)
{
    IsometricScene* room = getRoomScene();
    if (!room || !room->getObjectsLayer()) return;
    std::vector<ZOrderSort::Object*> boxes;
    for (engine::Node* child : room->getObjectsLayer()->getChildren()) {
        auto* avatar = dynamic_cast<Character*>(child);
        if (!avatar) continue;
        // The 1 × 1 box stays centred under the feet as the avatar walks.
        avatar->setObjectTileOrigin(tileAt(avatar->getPosition(), false) - engine::Vec2(0.5f, 0.5f));
        boxes.push_back(avatar);
    }
    room->resortSprites(boxes, room->defaultSortBase());
}
