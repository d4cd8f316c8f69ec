// The player's account as the core keeps it: for now only the has-tail flag the host reads back.
#pragma once

class UserAccount {
public:
    static UserAccount* getInstance();

    bool hasTail() const { return hasTail_; }
    void setHasTail(bool hasTail) { hasTail_ = hasTail; }

private:
    UserAccount() = default;

    bool hasTail_ = false;
};
