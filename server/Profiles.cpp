// How a user appears to others.
#include "server/Profiles.h"

#include <algorithm>

namespace server {

// Rounds up to the next served size: 30 gives 30, 31 gives 50, 51 gives 100. Zero and negative
// sizes give 30, and nothing exceeds 100.
int avatarSizeCode(int size) { return size >= 51 ? 100 : size >= 31 ? 50 : 30; }

std::string avatarUrl(const ServerConfig& config, int64_t account, int size)
{
    // The second modulo keeps the index within 0 to 3 for negative accounts too: -1 gives -1, then
    // 3. avatarHosts must therefore hold four entries.
    const int64_t host = ((account % 4) + 4) % 4;
    const std::string a = std::to_string(account);
    return config.avatarHosts[static_cast<size_t>(host)] + "/" + a + "/" + a + "/" +
           std::to_string(avatarSizeCode(size));
}

std::optional<KessaHouse::FriendItem> friendItemOf(Storage& storage, int64_t uid)
{
    const auto role = storage.findRole(uid);
    if (!role)
        return std::nullopt;
    KessaHouse::FriendItem item;
    item.uid = uid;
    item.name = role->nickname;
    item.gender = role->gender;
    item.avatar = role->extra;
    item.uin = role->uin;
    return item;
}

KessaHouse::RoleWealth wealthOf(int64_t points)
{
    KessaHouse::RoleWealth wealth;
    KessaHouse::RoleWealthItem item;
    item.kind = 0;
    // Clamped before narrowing, so a negative balance shows as 0 and a huge one as INT32_MAX
    // instead of wrapping.
    item.amount = static_cast<int32_t>(std::clamp<int64_t>(points, 0, INT32_MAX));
    wealth.items.push_back(item);
    return wealth;
}

void setDefaultFace(KessaHouse::Protocol_RoleInfo& role)
{
    role.part4 = 300030000;
    role.part6 = 300010002;
    role.part7 = 300050000;
    role.part10 = 300060008;
    role.part11 = 300040000;
}

} // namespace server
