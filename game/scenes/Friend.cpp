// The friend record.
#include "game/scenes/Friend.h"

#include <cinttypes>
#include <cstdio>

// Creates autoreleased friend records and prints them as text; a caller that keeps one must retain
// it, and a gender of −1 is stored as 255, the unknown value.
Friend* Friend::create(int64_t uid, const std::string& name, int8_t gender, uint32_t uin)
{
    auto* made = new Friend();
    made->autorelease();
    made->uid_ = uid;
    made->name_ = name;
    made->gender_ = static_cast<uint8_t>(gender);
    made->uin_ = uin;
    return made;
}

std::string Friend::toString() const
{
    char numbers[96];
    // The signed cast prints an unset uin, UINT32_MAX, as −1.
    std::snprintf(numbers, sizeof numbers, "uid: %" PRId64 "\nuin: %d\n", uid_, static_cast<int>(uin_));
    std::string text = numbers;
    text += "name: " + name_ + "\n";
    text += "gender: " + std::to_string(static_cast<int>(gender_)) + "\n";
    text += "avatar: " + avatar_ + "\n";
    return text;
}
