// Limits on role records that the game and the development server both hold to.
#pragma once

#include <cstddef>

namespace KessaHouse {

// The most bytes of a role's name (tag 2): the closing screen of role creation cuts the account's
// name to this, and the server refuses a longer one.
inline constexpr std::size_t kMaxNicknameBytes = 64;

} // namespace KessaHouse
