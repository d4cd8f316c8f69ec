// What the player's avatar does in a room: walks to a tapped point, uses furniture, the tap
// markers, and the depth updates that order walking avatars among the furniture.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "game/avatar/Character.h"
#include "game/avatar/Effect.h"
#include "game/room/DecorationSprite.h"
#include "game/room/ScrollMapScene.h"

#include <functional>
#include <string>

// Points are in the room scene's own space (the space of its object layer). The home scene
// holds one of these (and outlives it) and forwards its members of the same names.
class CharacterRoomActions : public engine::Ref {
public:
    static constexpr float kWalkSpeed = 220;          // points per second
    static constexpr float kZOrderInterval = 0.05f;
    static constexpr const char* kWalkSound = "effect_walk.mp3";
    static constexpr const char* kNoSpaceText = "房间空间不足";

    static CharacterRoomActions* create(ScrollMapScene* scene, Character* player);
    ~CharacterRoomActions() override;

    ScrollMapScene* getScrollMapScene() const { return scene_; }
    RoomTileMap* getTileMap() const { return scene_ ? scene_->getTiledMap() : nullptr; }
    IsometricScene* getRoomScene() const { return scene_ ? scene_->getIsometricScene() : nullptr; }
    Character* getPlayer() const { return player_.get(); }
    void setPlayer(Character* player) { player_ = player; }

    // The walk to `point` as an action list (not run); empty when there is nowhere to go.
    Character::ActionList characterWalkAction(Character* avatar, const engine::Vec2& point, bool showMarker);
    // A floor tap: leaves any activity, stops the walking sound and walks there with the marker.
    void walkPlayerTo(const engine::Vec2& point);
    void onDecorationSpriteClicked(DecorationSprite* sprite, const engine::Vec2& point);
    // Puts the player onto the sprite the way its furniture activity would (same facing), without
    // playing the activity's motion; false when the sprite does not take it.
    bool attachPlayerTo(DecorationSprite* sprite);
    void restoreCharaterToBackground();
    void restoreCharaterMotionState();
    void restoreAllCharaterState();
    void showPointClick(const engine::Vec2& point);
    void showMarkClick(const engine::Vec2& point);
    // The idle driver's walk: a random point, then idling again.
    void setWalkCallback();

    void startUpdateZOrder();
    void stopUpdateZOrder();
    void updateZOrder(float dt = 0);
    int getZOrderUpdateCount() const { return zOrderUpdates_; }

    bool isBusy() const { return busy_; }
    DecorationSprite* getActivitySprite() const { return activitySprite_.get(); }
    const engine::Vec2& getRememberedPosition() const { return rememberedPosition_; }
    Effect* getPointClick() const { return pointClick_.get(); }
    Effect* getMarkClick() const { return markClick_.get(); }

    // Shown when no free tile is near the start or the target; the home scene shows it as a
    // toast. Logged when unset.
    void setNoSpaceNotice(std::function<void(const std::string&)> notice) { noSpace_ = std::move(notice); }

    // The tile under a point of the room scene, and the point at a tile's centre.
    engine::Vec2 tileAt(const engine::Vec2& point, bool integral) const;
    engine::Vec2 pointOfTile(const engine::Vec2& tile) const;

private:
    void performActivity(DecorationSprite* sprite, bool left, bool front, bool keepFacing);
    bool attach(DecorationSprite* sprite, bool left, bool front, bool keepFacing);
    void putBack(Character* avatar);
    void showMarker(engine::RefPtr<Effect>& marker, const std::string& name, const engine::Vec2& point,
                    const engine::Vec2& anchor);
    void noSpace();

    ScrollMapScene* scene_ = nullptr; // the scene holds this object, not the other way round
    bool drivesIdleWalk_ = false;
    engine::RefPtr<Character> player_;
    bool busy_ = false;
    engine::Vec2 rememberedPosition_;
    engine::RefPtr<DecorationSprite> activitySprite_;
    engine::RefPtr<Effect> pointClick_;
    engine::RefPtr<Effect> markClick_;
    int zOrderUpdates_ = 0;
    std::function<void(const std::string&)> noSpace_;
};
