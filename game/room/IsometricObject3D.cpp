// The box of anything that stands in the room.
#include "game/room/IsometricObject3D.h"

#include "game/room/TileMapUtility.h"

#include <utility>

// Keeps a footprint, a base z and a height, and mirrors them into the box used for depth ordering.
// Setters end in syncBox, which rebuilds that box from the fields, so a new setter must do the
// same. The size and rectangle setters write the fields directly and bypass overrides of
// setObjectTileOrigin.
IsometricObject3D::IsometricObject3D() { syncBox(); }

ZOrderSort::Rect IsometricObject3D::boxOf(const engine::Rect& footprint) const
{
    return {footprint.origin.x, footprint.origin.y, originZ_, footprint.size.width, footprint.size.height, zHeight_};
}

void IsometricObject3D::syncBox() { box() = boxOf(tileRect_); }

void IsometricObject3D::setObjectTileOrigin(const engine::Vec2& origin)
{
    // A virtual call, so a subclass overriding the form with z also sees moves that keep z.
    setObjectTileOrigin(origin, originZ_);
}

void IsometricObject3D::setObjectTileOrigin(const engine::Vec2& origin, float z)
{
    tileRect_.origin = origin;
    originZ_ = z;
    syncBox();
}

void IsometricObject3D::setObjectTileOrigin3D(const ZOrderSort::Point3D& origin)
{
    setObjectTileOrigin({origin.x, origin.y}, origin.z);
}

engine::Vec2 IsometricObject3D::getObjectTileOrigin() const { return tileRect_.origin; }

ZOrderSort::Point3D IsometricObject3D::getObjectTileOrigin3D() const
{
    return {tileRect_.origin.x, tileRect_.origin.y, originZ_};
}

engine::Rect IsometricObject3D::getObjectTileRect(DecorationRotation rotation) const
{
    engine::Rect rect = tileRect_;
    // From Rotation0 (2) to Rotation90 (4), 2 ^ 4 = 6 has bits 1 and 2 set, so a 2 × 1 footprint
    // is returned as 1 × 2; Rotation180 (3) leaves it alone. RotationNone needs its own test,
    // since -1 would also differ in those bits.
    if (rotation != RotationNone && !shareFootprint(rotation, rotation_)) {
        std::swap(rect.size.width, rect.size.height);
    }
    return rect;
}

ZOrderSort::Rect IsometricObject3D::getObjectTileRect3D(DecorationRotation rotation) const
{
    return boxOf(getObjectTileRect(rotation));
}

float IsometricObject3D::getObjectOriginZ() const { return originZ_; }

float IsometricObject3D::getObjectZHeight() const { return zHeight_; }

void IsometricObject3D::setObjectTileSize(const engine::Size& size)
{
    setObjectTileSize(size, zHeight_);
}

void IsometricObject3D::setObjectTileSize(const engine::Size& size, float zHeight)
{
    tileRect_.size = size;
    zHeight_ = zHeight;
    syncBox();
}

void IsometricObject3D::setObjectTileRect(const engine::Rect& rect)
{
    setObjectTileRect(rect, originZ_, zHeight_);
}

void IsometricObject3D::setObjectTileRect(const engine::Rect& rect, float z, float zHeight)
{
    tileRect_ = rect;
    originZ_ = z;
    zHeight_ = zHeight;
    syncBox();
}

void IsometricObject3D::setObjectTileRect3D(const ZOrderSort::Rect& b)
{
    setObjectTileRect({b.x, b.y, b.xw, b.yl}, b.z, b.zh);
}

void IsometricObject3D::rotateTo(DecorationRotation rotation)
{
    // Compared before rotation_ is overwritten, or no swap would ever happen. The origin stays
    // put: 2 × 1 at (3, 4) becomes 1 × 2 at (3, 4).
    if (!shareFootprint(rotation, rotation_)) {
        setObjectTileSize({tileRect_.size.height, tileRect_.size.width});
    }
    rotation_ = rotation;
}

float IsometricObject3D::getObjectZOrderOnMap(const engine::Size& tileSize,
                                              const engine::Size& mapSize) const
{
    // Only the origin counts, not size or z: (3, 4) on a 10 × 10 map gives 7 - 20 - 1 = -14.
    return tileRect_.origin.x + tileRect_.origin.y - (mapSize.width + mapSize.height) - 1;
}

engine::Rect IsometricObject3D::getObjectRectOnMap(const engine::Size& tileSize,
                                                   const engine::Size& mapSize) const
{
    // RotationNone takes the stored size, which rotateTo has already swapped.
    return TileMapUtility::TileRect2ScreenBoundRect(getObjectTileRect3D(RotationNone), tileSize,
                                                    mapSize);
}
