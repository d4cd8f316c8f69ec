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
