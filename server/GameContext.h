// What a request handler works with: the storage, the settings, the content, the asking
// session and the time; and the refusal that undoes a request.
#pragma once

#include "server/ContentLibrary.h"
#include "server/ServerConfig.h"
#include "server/Storage.h"

#include <cstdint>
#include <functional>
#include <string>

namespace server {

// The `result` values of the replies; see FIELDS.md.
enum ResultCode : int8_t {
    kResultOk = 0,
    kResultBadRequest = 1,  // the body did not decode, or a count or length is beyond the limits
    kResultForbidden = 2,   // not the session's own data, or no game user yet
    kResultNotFound = 3,    // no such user, role, box or friend
    kResultRefused = 4,     // already done: role exists, checked in today, task paid, all owned
    kResultServerError = 5, // storage failure; nothing was kept
    kResultTooOften = 6,    // a rate limit: try again later
    kResultNoPoints = 11,   // the points do not suffice
};

// Identity of one connection, set from the session token and never from a frame.
struct GameSession {
    int64_t account = 0;
    int64_t uid = -1;
};

struct GameEnvironment {
    Storage& storage;
    const ServerConfig& config;
    const ContentLibrary& content;
    std::function<int64_t()> clock;   // seconds since the epoch
    std::function<int(int)> random;   // uniform in 0..n−1
};

// Thrown inside a handler: the request's writes are rolled back and the reply carries code.
struct Refusal {
    int8_t code;
    std::string why;
};

struct GameContext {
    GameEnvironment& env;
    GameSession& session;
    int64_t now = 0;

    Storage& storage() const { return env.storage; }
    const ServerConfig& config() const { return env.config; }

    // Day number in the configured time zone; check-ins and tasks count per day.
    int64_t day() const { return dayOf(now); }
    int64_t dayOf(int64_t time) const;
    int64_t dayStart() const;

    void requireUser() const;
    // Writes to own data: the body's user ID must be the session's.
    void requireSelf(int64_t uid, const char* what) const;
    User me() const;
    // The role of `uid`; refused as not found when the user has none.
    KessaHouse::Protocol_RoleInfo roleOf(int64_t uid) const;
    static void requireLength(const std::string& text, size_t max, const char* what);
    template <typename List>
    static void requireCount(const List& list, size_t max, const char* what)
    {
        if (list.size() > max)
            throw Refusal{kResultBadRequest, std::string(what) + ": " + std::to_string(list.size()) + " entries"};
    }
};

} // namespace server
