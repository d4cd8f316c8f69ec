// One friend of the player: game user ID, account number, name, gender and avatar picture.
#pragma once

#include "engine/base/Ref.h"

#include <cstdint>

#include <cstdint>
#include <string>

class Friend : public engine::Ref {
public:
    static Friend* create(int64_t uid, const std::string& name, int8_t gender, uint32_t uin);

    int64_t getUid() const { return uid_; }
    uint32_t getUin() const { return uin_; }
    const std::string& getName() const { return name_; }
    uint8_t getGender() const { return gender_; }
    const std::string& getAvatar() const { return avatar_; }
    void setAvatar(const std::string& avatar) { avatar_ = avatar; }

    std::string toString() const;

private:
    Friend() = default;

    int64_t uid_ = -1;
    uint32_t uin_ = UINT32_MAX;
    std::string name_;
    uint8_t gender_ = 255; // unknown until the server says
    std::string avatar_;
};
