// The built-in default items that dress a slot no worn item fills.
#pragma once

#include "game/avatar/ClothingMaterial.h"

#include <string>
#include <vector>

namespace DefaultDress {

// IDs of 10000 and below are never catalogue items: they name these defaults.
constexpr int kMaxDefaultId = 10000;
constexpr int kShoes = 1000;
inline bool isDefaultId(int id) { return id <= kMaxDefaultId; }

// A default material made on the spot, its files under the package folder "<id>/".
ClothingMaterial* createMaterial(int id);

// gender 1 = female, 0 = male.
int hairFor(int gender);
int topFor(int gender);
int bottomFor(int gender);

// The bones whose emptiness calls for each slot's default, in the order slots are filled.
struct Slot {
    std::vector<std::string> bones; // all empty → the slot is empty
    int femaleId, maleId;
};
const std::vector<Slot>& slots();

// Bones that hold hair, and the hat bones whose displays mean a hat is worn.
const std::vector<std::string>& hairBones();
const std::vector<std::string>& hatBones();

} // namespace DefaultDress
