// Which steps of the room loading sequence run for one way into a room.
#pragma once

#include <cstdint>

struct RoomLoadConfig {
    int64_t uid = 0;            // the user whose room is loaded
    bool loadRoom = true;       // step 5 loads the room
    bool loadRole = false;      // step 3 loads the own role
    bool loadHost = false;      // step 7 loads the room owner's role (also: this load is a visit)
    bool loadFriends = false;   // step 8 loads the friend list
    bool checkResList = true;   // step 1 asks the server for the resource-list versions

    RoomLoadConfig() = default;
    explicit RoomLoadConfig(int64_t user) : uid(user) {}
};
