// The face of a new or edited role: sorting, the random throw, the category tags, the grid.
#include "game/editors/FaceChoice.h"

#include <algorithm>
#include <cmath>

namespace face {

// Sorts catalogue items into per-part lists, draws or copies the face tags of a role record, and
// works out the card grid that shows the items. sortFaceItems feeds generateRandomFace, while a
// single choice goes from category to tag to record through setFacePart. The grid from
// calculateContentMatrix is the input of the size, page count and card index functions, which must
// share one Grid to agree. Nothing is kept between calls: results go to the return value or the
// record passed in.
int faceSexForGender(int gender)
{
    return gender == 1 ? 2 : 1;
}

FaceLists sortFaceItems(const FaceList& items)
{
    FaceLists lists;
    for (const auto& item : items) {
        // Null items are dropped here, and throwPart relies on it: it calls through each item
        // unchecked.
        if (!item) continue;
        const std::string& key = item->getDescription();
        if (key == "eyes") lists.eyes.push_back(item);
        else if (key == "nose") lists.nose.push_back(item);
        else if (key == "brow") lists.brow.push_back(item);
        else if (key == "mouth") lists.mouth.push_back(item);
        else if (key == "face") lists.face.push_back(item);
    }
    return lists;
}

namespace {

void throwPart(int64_t& tag, const FaceList& list, std::mt19937& random)
{
    FaceList onDevice;
    for (const auto& item : list) {
        if (item->hasDownLoaded()) onDevice.push_back(item);
    }
    // Must come before the draw: with an empty list, size() - 1 would wrap round to a huge index.
    if (onDevice.empty()) return;
    // Both bounds are included, hence the - 1: three items give 0 to 2.
    std::uniform_int_distribution<std::size_t> pick(0, onDevice.size() - 1);
    tag = onDevice[pick(random)]->getId();
}

} // namespace

void generateRandomFace(KessaHouse::Protocol_RoleInfo& record, const FaceLists& lists,
                        std::mt19937& random)
{
    // The draws share one generator, so with a fixed seed their order decides which face comes
    // out.
    throwPart(record.part10, lists.brow, random);
    throwPart(record.part4, lists.eyes, random);
    throwPart(record.part6, lists.face, random);
    throwPart(record.part7, lists.mouth, random);
    throwPart(record.part11, lists.nose, random);
}

int faceTagForCategory(int categoryId)
{
    switch (categoryId) {
    case 111101: return 6;
    case 111103: return 4;
    case 111104: return 11;
    case 111105: return 7;
    case 111106: return 10;
    default: return 0;
    }
}

bool setFacePart(KessaHouse::Protocol_RoleInfo& record, int categoryId, int64_t itemId)
{
    switch (faceTagForCategory(categoryId)) {
    case 6: record.part6 = itemId; return true;
    case 4: record.part4 = itemId; return true;
    case 11: record.part11 = itemId; return true;
    case 7: record.part7 = itemId; return true;
    case 10: record.part10 = itemId; return true;
    default: return false;
    }
}

void copyFace(KessaHouse::Protocol_RoleInfo& to, const KessaHouse::Protocol_RoleInfo& from)
{
    to.part6 = from.part6;
    to.part4 = from.part4;
    to.part7 = from.part7;
    to.part10 = from.part10;
    to.part11 = from.part11;
}

Grid calculateContentMatrix(const engine::Size& visible)
{
    Grid grid;
    // One gap precedes the first column and one follows each card. At width 1136: (1136 - 438 -
    // 24) / 166 = 4.06, so 4 columns; at height 640: (640 - 120 - 84 - 27) / 191 = 2.14, so 2
    // rows.
    grid.columns = static_cast<int>(
        std::floor((visible.width - 438 - kColumnGap) / (kColumnGap + kCardWidth)));
    grid.rows = static_cast<int>(
        std::floor((visible.height - 120 - kExtraHeight - kRowGap) / (kRowGap + kCardHeight)));
    grid.columns = std::max(grid.columns, 1);
    grid.rows = std::max(grid.rows, 1);
    return grid;
}

engine::Size calculateContentSize(const Grid& grid)
{
    // The inverse of the fit above: 4 columns and 2 rows give 24 + 166 * 4 = 688 by 27 + 191 * 2 +
    // 84 = 493.
    return {kColumnGap + (kColumnGap + kCardWidth) * grid.columns,
            kRowGap + (kRowGap + kCardHeight) * grid.rows + kExtraHeight};
}

int pageCount(std::size_t count, const Grid& grid)
{
    const std::size_t perPage = static_cast<std::size_t>(grid.columns) * grid.rows;
    // Rounds up: with 8 cards a page, 17 items give (17 + 7) / 8 = 3 pages and 0 items give 0.
    // Both grid sides must be at least 1.
    return static_cast<int>((count + perPage - 1) / perPage);
}

int cardIndex(const Grid& grid, int page, int row, int column)
{
    // Row-major across pages: on a 4 x 2 grid, page 1, row 1, column 2 is 4 * (1 + 1 * 2) + 2 =
    // 14. On a part-filled last page the result can reach past the item count, so compare it
    // before indexing.
    return grid.columns * (row + page * grid.rows) + column;
}

} // namespace face
