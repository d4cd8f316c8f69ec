// The face of a new or edited role: face parts sorted by part, the random throw, the part each
// face category writes, and the face editor's card grid.
#pragma once

#include "engine/base/Geometry.h"
#include "game/avatar/ClothingMaterial.h"
#include "game/protocol/messages/KessaHouseRecords.h"

#include <cstdint>
#include <random>
#include <vector>

namespace face {

using FaceList = std::vector<engine::RefPtr<ClothingMaterial>>;

// One list per face part, by the part key of each item ("brow", "eyes", "face", "mouth",
// "nose"); items of any other key (the hair among them) are in none.
struct FaceLists {
    FaceList brow;
    FaceList eyes;
    FaceList face;
    FaceList mouth;
    FaceList nose;
};

// Face items carry the clothing sex code: 2 for the female role (gender 1), 1 for the male.
int faceSexForGender(int gender);

FaceLists sortFaceItems(const FaceList& items);

// Writes a random item of each non-empty list into its tag (brow 10, eyes 4, face 6, mouth 7,
// nose 11). Only parts already on the device are drawn, so that a new role never shows a part
// whose pictures are missing; a part with none on the device keeps its tag.
void generateRandomFace(KessaHouse::Protocol_RoleInfo& record, const FaceLists& lists,
                        std::mt19937& random);

// The record tag a face category writes (111101 face 6, 111103 eyes 4, 111104 nose 11,
// 111105 mouth 7, 111106 brow 10), or 0 for a category that writes none.
int faceTagForCategory(int categoryId);
// Sets the face tag a category writes; false (record unchanged) for any other category.
bool setFacePart(KessaHouse::Protocol_RoleInfo& record, int categoryId, int64_t itemId);
// Copies the five face tags from `from` into `to`.
void copyFace(KessaHouse::Protocol_RoleInfo& to, const KessaHouse::Protocol_RoleInfo& from);

// The face editor's grid: cards 142 x 164, gaps 24 and 27, 84 under the last row.
struct Grid {
    int columns = 1;
    int rows = 1;
};
constexpr float kCardWidth = 142;
constexpr float kCardHeight = 164;
constexpr float kColumnGap = 24;
constexpr float kRowGap = 27;
constexpr float kExtraHeight = 84;

// Cards per page for the visible size; at least one column and one row, so a narrow or short
// window still shows a card and the page count never divides by zero.
Grid calculateContentMatrix(const engine::Size& visible);
engine::Size calculateContentSize(const Grid& grid);
// Pages for `count` items (0 for none).
int pageCount(std::size_t count, const Grid& grid);
// The item index of a card on a page.
int cardIndex(const Grid& grid, int page, int row, int column);

} // namespace face
