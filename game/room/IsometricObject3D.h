// The box of anything that stands in the room: decoration sprites and avatars mix this in.
#pragma once

#include "game/room/DecorationTypes.h"
#include "game/room/ZOrderObject.h"

#include "engine/base/Geometry.h"

// Every setter updates both its own fields and the depth-ordering box, so the box always
// equals (x, y, originZ, w, l, zHeight).
class IsometricObject3D : public virtual ZOrderSort::Object {
public:
    IsometricObject3D();

    virtual void setObjectTileOrigin(const engine::Vec2& origin); // keeps z
    virtual void setObjectTileOrigin(const engine::Vec2& origin, float z);
    virtual void setObjectTileOrigin3D(const ZOrderSort::Point3D& origin);
    virtual engine::Vec2 getObjectTileOrigin() const;
    virtual ZOrderSort::Point3D getObjectTileOrigin3D() const;
    // The footprint as it would be at `rotation`: width and length swap when that rotation
    // does not share the current one's footprint. RotationNone gives it as stored.
    virtual engine::Rect getObjectTileRect(DecorationRotation rotation = RotationNone) const;
    virtual ZOrderSort::Rect getObjectTileRect3D(DecorationRotation rotation = RotationNone) const;
    virtual float getObjectOriginZ() const;
    virtual float getObjectZHeight() const;
    ~IsometricObject3D() override = default;

    void setObjectTileOrigin3D(float x, float y, float z) { setObjectTileOrigin3D({x, y, z}); }
    void setObjectTileSize(const engine::Size& size); // keeps the z height
    void setObjectTileSize(const engine::Size& size, float zHeight);
    void setObjectTileRect(const engine::Rect& rect); // keeps z and z height
    void setObjectTileRect(const engine::Rect& rect, float z, float zHeight);
    void setObjectTileRect3D(const ZOrderSort::Rect& box);

    DecorationRotation getRotation() const { return rotation_; }
    void rotateTo(DecorationRotation rotation);

    // x + y − (W + H) − 1: increases towards the viewer, never below −(W + H) − 1.
    float getObjectZOrderOnMap(const engine::Size& tileSize, const engine::Size& mapSize) const;
    engine::Rect getObjectRectOnMap(const engine::Size& tileSize, const engine::Size& mapSize) const;

private:
    // The depth-ordering box over `footprint`, from originZ up by zHeight.
    ZOrderSort::Rect boxOf(const engine::Rect& footprint) const;
    void syncBox();

    DecorationRotation rotation_ = Rotation0;
    engine::Rect tileRect_{0, 0, 1, 1};
    float originZ_ = 0;
    float zHeight_ = ZOrderSort::kUnsetHeight;
};
