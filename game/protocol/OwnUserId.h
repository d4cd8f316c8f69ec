// The player's own game user ID, held here until the character manager owns it.
#pragma once

#include <cstdint>

namespace OwnUserId {

// 0 until the server has told us who we are, and again after logout.
int64_t get();
void set(int64_t uid);

} // namespace OwnUserId
