// The name a new role is sent with, made from the account's display name.
#pragma once

#include <string>

namespace role {

inline constexpr const char* kDefaultName = "default_name";

// The display name without invalid UTF-8 and control characters, blanks trimmed at both ends,
// cut to whole characters within the server's name limit; "default_name" when nothing is left.
std::string cleanRoleName(const std::string& displayName);

} // namespace role
