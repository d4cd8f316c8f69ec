// Checks of the texts one player writes and others see.
#pragma once

#include "game/protocol/messages/RoleLimits.h"

#include <cstddef>
#include <string_view>

namespace server {

// The most bytes of a role's name: the role screen cuts the account's name to this as well.
inline constexpr size_t kMaxNicknameBytes = KessaHouse::kMaxNicknameBytes;

// Valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) without control
// characters (U+0000–U+001F, U+007F–U+009F).
bool isCleanText(std::string_view text);

// The same, with line feeds and tabs allowed: a longer text a player types in a box.
bool isCleanMultilineText(std::string_view text);

// A role name: clean, not empty, at most kMaxNicknameBytes.
bool isValidNickname(std::string_view name);

} // namespace server
