// The game side of the server.
#include "server/GameService.h"

#include "server/GameCommands.h"

#include <chrono>

namespace server {

namespace {

// Turns request frames into reply frames through a table of handlers keyed by command number. The
// constructor fills the table; handleFrame then takes the command and user ID from a frame's
// header, and handle builds a GameContext, runs the entry and logs the outcome with its duration.
// Header numbers are big-endian 32-bit words, written by putWord and read by word.
void putWord(std::string& out, uint32_t v)
{
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

uint32_t word(const char* p)
{
    // The bytes are read as unsigned because a negative char would widen with its high bits set
    // and spoil the other bytes of the word.
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

} // namespace

std::string replyFrame(int32_t command, const std::string& body)
{
    std::string frame;
    frame.reserve(12 + body.size());
    // The length word counts the header too: a body of 5 bytes gives 17.
    putWord(frame, static_cast<uint32_t>(12 + body.size()));
    putWord(frame, 0);
    putWord(frame, static_cast<uint32_t>(command));
    frame += body;
    return frame;
}

GameService::GameService(GameEnvironment env) : _env(std::move(env))
{
    // These calls reach add on an object still under construction, which works because _env and
    // _handlers are complete before the body runs. add overwrites, so of two handlers for one
    // command the later registration stays.
    registerSystemCommands(*this);
    registerRoleCommands(*this);
    registerRoomCommands(*this);
    registerTaskCommands(*this);
    registerFriendCommands(*this);
    registerSignCommands(*this);
    registerMessageCommands(*this);
    registerBoardCommands(*this);
    registerLotteryCommands(*this);
}

std::optional<std::string> GameService::handle(GameSession& session, int32_t command, int64_t headerUid,
                                               const char* body, uint32_t length)
{
    const auto started = std::chrono::steady_clock::now();
    std::string who = "account=" + std::to_string(session.account) + " uid=" + std::to_string(session.uid);
    // The header's user ID is the client's belief, not an identity; −1 is normal before login.
    if (headerUid != session.uid && headerUid != -1)
        who += " header-uid=" + std::to_string(headerUid);
    const auto it = _handlers.find(command);
    if (it == _handlers.end()) {
        logLine("game " + who + " command=" + std::to_string(command) + " unknown, no reply");
        return std::nullopt;
    }
    // The clock is read once, so the whole request sees a single time even across midnight.
    GameContext ctx{_env, session, _env.clock()};
    int8_t result = 0;
    std::string frame;
    try {
        frame = it->second(ctx, body, length, result);
    } catch (const std::exception& e) {
        // Encoding a default reply cannot fail; this is a last guard for the server's sake.
        logLine("game " + who + " command=" + std::to_string(command) + " failed: " + e.what());
        return std::nullopt;
    }
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    // The 12 header bytes are taken off so that out counts body bytes, just as in does.
    logLine("game " + who + " command=" + std::to_string(command) + " result=" + std::to_string(result) +
            " in=" + std::to_string(length) + " out=" + std::to_string(frame.size() - 12) +
            " us=" + std::to_string(micros));
    return frame;
}

int64_t GameService::uidOfAccount(int64_t account)
{
    try {
        const auto found = _env.storage.findAccount(account);
        // A missing account and a failed lookup both give -1, with which requireUser refuses.
        return found ? found->uid : -1;
    } catch (const std::exception& e) {
        logLine(std::string("game: account lookup failed: ") + e.what());
        return -1;
    }
}

std::optional<std::string> GameService::handleFrame(GameSession& session, const char* frame, uint32_t length)
{
    // This covers the reads up to offset 23 and keeps the unsigned subtraction below from
    // wrapping.
    if (length < kRequestHeaderSize)
        return std::nullopt;
    const int32_t command = static_cast<int32_t>(word(frame + 12));
    // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // Two words of all ones give -1, which handle accepts as normal.
    const int64_t uid = static_cast<int64_t>((uint64_t(word(frame + 16)) << 32) | word(frame + 20));
    return handle(session, command, uid, frame + kRequestHeaderSize, length - kRequestHeaderSize);
}

} // namespace server
