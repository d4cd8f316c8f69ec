// The enumerations shared by decoration records, the tile map and depth ordering.
#pragma once

// Values are stored in content files, saved rooms and server messages: never renumber.
enum DecorationRotation {
    RotationNone = -1,
    Rotation0 = 2,
    Rotation180 = 3,
    Rotation90 = 4,
    Rotation270 = 5,
};

enum MapZone {
    MapZoneNone = 0,
    MapZoneWallLeft = 16,
    MapZoneWallRight = 17,
    MapZoneFloor = 256,
};

enum DecorationOperation {
    OperationNone = 0,
    OperationAdd = 1,
    OperationDelete = 2,
    OperationReAdd = 3,
};

// Two rotations share a footprint when bits 1 and 2 of their values agree: 0° and 180° keep
// width × depth, 90° and 270° swap them.
constexpr bool shareFootprint(int a, int b)
{
    return ((a ^ b) & 6) == 0;
}

// The angle of a rotation in degrees; −1 for RotationNone and any value outside 2..5.
constexpr int rotationAngle(int rotation)
{
    switch (rotation) {
    case Rotation0: return 0;
    case Rotation90: return 90;
    case Rotation180: return 180;
    case Rotation270: return 270;
    default: return -1;
    }
}

// The rotation whose angle is `degrees` (any multiple of 90, negative included); RotationNone
// for anything else.
constexpr DecorationRotation rotationAtAngle(int degrees)
{
    switch (((degrees % 360) + 360) % 360) {
    case 0: return Rotation0;
    case 90: return Rotation90;
    case 180: return Rotation180;
    case 270: return Rotation270;
    default: return RotationNone;
    }
}

// `rotation` turned by `degrees`; RotationNone (−1) when rotation is not a rotation.
constexpr DecorationRotation rotationTurnedBy(int rotation, int degrees)
{
    int angle = rotationAngle(rotation);
    return angle < 0 ? RotationNone : rotationAtAngle(angle + degrees);
}

// Degrees from a to b in 0..359; −1 when either is not a rotation.
constexpr int rotationAngleFrom(int a, int b)
{
    int from = rotationAngle(a), to = rotationAngle(b);
    return from < 0 || to < 0 ? -1 : (to - from + 360) % 360;
}
