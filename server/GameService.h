// The game side of the server: one handler per request command, each request one
// transaction, each reply a frame with the 12-byte header.
#pragma once

#include "server/GameContext.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace server {

inline constexpr uint32_t kRequestHeaderSize = 24;
inline constexpr uint32_t kMaxRequestBody = 5120;
inline constexpr int32_t kHeartBeatReply = 2000;

// The 12-byte reply header in front of body.
std::string replyFrame(int32_t command, const std::string& body);

class GameService {
public:
    using Handler = std::function<std::string(GameContext&, const char* body, uint32_t length, int8_t& result)>;

    explicit GameService(GameEnvironment env);

    bool knows(int32_t command) const { return _handlers.count(command) != 0; }
    // The reply frame to a request, or nothing for an unknown command. Never throws.
    std::optional<std::string> handle(GameSession& session, int32_t command, int64_t headerUid, const char* body,
                                      uint32_t length);
    // The reply to a whole request frame whose header has already been checked.
    std::optional<std::string> handleFrame(GameSession& session, const char* frame, uint32_t length);

    // The game user ID of an account, −1 when it has none yet.
    int64_t uidOfAccount(int64_t account);

    void add(int32_t command, Handler handler) { _handlers[command] = std::move(handler); }

private:
    GameEnvironment _env;
    std::map<int32_t, Handler> _handlers;
};

} // namespace server
