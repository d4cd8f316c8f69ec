// How a user appears to others: the friend record, the avatar address, the points record.
#pragma once

#include "game/protocol/messages/KessaHouseRecords.h"
#include "server/ServerConfig.h"
#include "server/Storage.h"

#include <optional>
#include <string>

namespace server {

// The avatar service address of an account: host (account mod 4) + 1, then
// "/<account>/<account>/<100|50|30>".
std::string avatarUrl(const ServerConfig& config, int64_t account, int size);
// The size code of that address for a requested picture size.
int avatarSizeCode(int size);

// A user with a role as a friend record; nothing when the user has no role.
std::optional<KessaHouse::FriendItem> friendItemOf(Storage& storage, int64_t uid);

KessaHouse::RoleWealth wealthOf(int64_t points);

// The default face items of a role with nothing chosen yet.
void setDefaultFace(KessaHouse::Protocol_RoleInfo& role);

} // namespace server
