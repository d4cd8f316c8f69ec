// The guestbook notes loaded so far for the board on screen, with the server's paging cursors.
#pragma once

#include "engine/base/RefPtr.h"
#include "game/scenes/RoleBoardItem.h"

#include <cstdint>
#include <vector>

class RoleBoardManager {
public:
    static RoleBoardManager* getInstance();
    static void destroyInstance();

    void addRoleBoard(RoleBoardItem* item);
    const std::vector<engine::RefPtr<RoleBoardItem>>& getBoardItems() const { return items_; }
    RoleBoardItem* getBoardItemByIndex(size_t index) const;
    size_t getRoleBoardSize() const { return items_.size(); }
    // How many items were added since the last call; asking resets the count.
    int hasNewAddItems();
    // Drops the items; cursors back to -1, new count 0.
    void clearRoleBoard();

    // Next-page cursor; the first is negative when the server has no further page.
    int32_t getCursorA() const { return cursorA_; }
    int32_t getCursorB() const { return cursorB_; }
    void setCursors(int32_t a, int32_t b) { cursorA_ = a; cursorB_ = b; }
    int32_t getThirdValue() const { return thirdValue_; }
    void setThirdValue(int32_t value) { thirdValue_ = value; }
    // Notes on the whole board, as the server counts them.
    int32_t getTotal() const { return total_; }
    void setTotal(int32_t total) { total_ = total; }

    // Notes newer than the owner's read mark, and all notes (the new-note counters).
    uint32_t getNewCount() const { return newCount_; }
    uint32_t getAllCount() const { return allCount_; }
    void setBoardCounts(uint32_t newCount, uint32_t allCount)
    {
        newCount_ = newCount;
        allCount_ = allCount;
    }

private:
    RoleBoardManager() = default;

    std::vector<engine::RefPtr<RoleBoardItem>> items_;
    int32_t cursorA_ = -1;
    int32_t cursorB_ = -1;
    int32_t thirdValue_ = -1;
    int addedCount_ = 0;
    int32_t total_ = 0;
    uint32_t newCount_ = 0;
    uint32_t allCount_ = 0;
};
