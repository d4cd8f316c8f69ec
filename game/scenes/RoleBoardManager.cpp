// The loaded guestbook notes.
#include "game/scenes/RoleBoardManager.h"

#include <memory>

namespace {
// A local static is built on first use, so it does not depend on the initialisation order of other
// files.
std::unique_ptr<RoleBoardManager>& slot()
{
    static std::unique_ptr<RoleBoardManager> instance;
    return instance;
}
} // namespace

RoleBoardManager* RoleBoardManager::getInstance()
{
    if (!slot()) slot().reset(new RoleBoardManager());
    return slot().get();
}

// Invalidates pointers from getInstance; the next getInstance call builds an empty manager.
void RoleBoardManager::destroyInstance()
{
    slot().reset();
}

// Null is neither stored nor counted.
void RoleBoardManager::addRoleBoard(RoleBoardItem* item)
{
    if (!item) return;
    items_.emplace_back(item);
    ++addedCount_;
}

RoleBoardItem* RoleBoardManager::getBoardItemByIndex(size_t index) const
{
    return index < items_.size() ? items_[index].get() : nullptr;
}

// After three additions the first call gives 3 and the next 0.
int RoleBoardManager::hasNewAddItems()
{
    const int added = addedCount_;
    addedCount_ = 0;
    return added;
}

// The total, the third value and the board counts keep their values.
void RoleBoardManager::clearRoleBoard()
{
    items_.clear();
    cursorA_ = -1;
    cursorB_ = -1;
    addedCount_ = 0;
}
