// The friend list and the users around it.
#include "game/scenes/FriendManager.h"

#include <memory>

namespace {
// Keeps the single manager, its friend list and the hot user, and answers questions about a user
// by ID. The getters for uin, gender, name and avatar all go through find and turn a miss into
// their own default. The instance is built on first use.
std::unique_ptr<FriendManager>& slot()
{
    static std::unique_ptr<FriendManager> instance;
    return instance;
}
} // namespace

FriendManager* FriendManager::getInstance()
{
    if (!slot()) slot().reset(new FriendManager());
    return slot().get();
}

void FriendManager::destroyInstance()
{
    // Pointers from getInstance dangle after this; the next getInstance builds an empty manager.
    slot().reset();
}

void FriendManager::clear()
{
    friends_.clear();
    hotUser_.reset();
}

bool FriendManager::isMyFriend(int64_t uid) const
{
    // Entries are dereferenced unchecked, so the list must hold no null. The hot user alone does
    // not count as a friend.
    for (const auto& item : friends_)
        if (item->getUid() == uid) return true;
    return false;
}

const Friend* FriendManager::find(int64_t uid) const
{
    if (hotUser_ && hotUser_->getUid() == uid) return hotUser_.get();
    for (const auto& item : friends_)
        if (item->getUid() == uid) return item.get();
    return nullptr;
}

uint32_t FriendManager::getFriendUin(int64_t uid) const
{
    const Friend* found = find(uid);
    return found ? found->getUin() : 0;
}

int FriendManager::getFriendGender(int64_t uid) const
{
    const Friend* found = find(uid);
    // A known user without a gender gives 255, so −1 means only that the user was not found.
    return found ? found->getGender() : -1;
}

std::string FriendManager::getFriendName(int64_t uid) const
{
    const Friend* found = find(uid);
    return found ? found->getName() : std::string();
}

std::string FriendManager::getFriendAvatar(int64_t uid) const
{
    const Friend* found = find(uid);
    return found ? found->getAvatar() : std::string();
}

void FriendManager::setHotUser(Friend* user)
{
    if (user == hotUser_.get()) return;
    if (user) {
        for (const auto& item : friends_) {
            if (item->getUid() == user->getUid()) {
                user = item.get();
                break;
            }
        }
    }
    hotUser_ = user;
}
