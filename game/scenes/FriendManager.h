// The player's friends, the owner of the room on screen and the user picked for a random visit.
#pragma once

#include "engine/base/RefPtr.h"
#include "game/scenes/Friend.h"

#include <cstdint>
#include <string>
#include <vector>

class FriendManager {
public:
    static FriendManager* getInstance();
    static void destroyInstance();

    // Empties the friend list and drops the hot user; the room owner stays.
    void clear();

    const std::vector<engine::RefPtr<Friend>>& getFriends() const { return friends_; }
    void setFriends(std::vector<engine::RefPtr<Friend>> friends) { friends_ = std::move(friends); }

    bool isMyFriend(int64_t uid) const;

    int64_t getRoomOwnerID() const { return roomOwnerId_; }
    void setRoomOwnerID(int64_t uid) { roomOwnerId_ = uid; }

    // Each looks at the hot user first, then at the friend list.
    uint32_t getFriendUin(int64_t uid) const;      // 0 when unknown
    int getFriendGender(int64_t uid) const;        // -1 when unknown
    std::string getFriendName(int64_t uid) const;  // empty when unknown
    std::string getFriendAvatar(int64_t uid) const;

    // A friend with the same uid already in the list becomes the hot user in its place, so
    // the list and the hot user never hold two objects for one user. nullptr drops it.
    void setHotUser(Friend* user);
    Friend* getHotUser() const { return hotUser_.get(); }
    int64_t getHotUserID() const { return hotUser_ ? hotUser_->getUid() : -1; }
    uint32_t getHotUserIn() const { return hotUser_ ? hotUser_->getUin() : 0; }

private:
    FriendManager() = default;
    const Friend* find(int64_t uid) const;

    std::vector<engine::RefPtr<Friend>> friends_;
    int64_t roomOwnerId_ = -1;
    engine::RefPtr<Friend> hotUser_;
};
