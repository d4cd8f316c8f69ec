// What a request handler works with.
#include "server/GameContext.h"

namespace server {

// Works out day numbers for request handlers and holds the checks that end a request by throwing
// Refusal. dayOf adds the configured hour offset before dividing by 86400, and dayStart takes it
// off again to get back to epoch seconds.
int64_t GameContext::dayOf(int64_t time) const
{
    const int64_t local = time + static_cast<int64_t>(env.config.dayOffsetHours) * 3600;
    // C++ division rounds toward zero, so negative times need the shift to round down: -1 gives
    // -86400 / 86400 = -1, not day 0.
    return local >= 0 ? local / 86400 : (local - 86399) / 86400;
}

int64_t GameContext::dayStart() const
{
    // With an offset of 8 hours, day 1 starts at 86400 - 28800 = 57600.
    return day() * 86400 - static_cast<int64_t>(env.config.dayOffsetHours) * 3600;
}

void GameContext::requireUser() const
{
    if (session.uid <= 0)
        throw Refusal{kResultForbidden, "no game user on this session yet"};
}

void GameContext::requireSelf(int64_t uid, const char* what) const
{
    requireUser();
    if (uid != session.uid)
        throw Refusal{kResultForbidden, std::string(what) + " of user " + std::to_string(uid) + " by user " +
                                            std::to_string(session.uid)};
}

KessaHouse::Protocol_RoleInfo GameContext::roleOf(int64_t uid) const
{
    auto role = storage().findRole(uid);
    if (!role) throw Refusal{kResultNotFound, "no role for user " + std::to_string(uid)};
    return std::move(*role);
}

User GameContext::me() const
{
    requireUser();
    auto user = env.storage.findUser(session.uid);
    if (!user)
        throw Refusal{kResultNotFound, "session user missing"};
    return *user;
}

void GameContext::requireLength(const std::string& text, size_t max, const char* what)
{
    if (text.size() > max)
        throw Refusal{kResultBadRequest, std::string(what) + " of " + std::to_string(text.size()) + " bytes"};
}

} // namespace server
