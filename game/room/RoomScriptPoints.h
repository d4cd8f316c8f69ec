// The room's points for run scripts: "@tile:X,Y" and "@item:ID,INDEX".
#pragma once

// The centre of a tile, and the centre of a placed item's picture, in the running scene's room
// at its current zoom and pan.
void registerRoomScriptPoints();
