// Turning a typed handler (request record in, reply record out) into a table entry, and the
// registration of every handler group.
#pragma once

#include "game/protocol/messages/KessaHousePack.h"
#include "server/GameService.h"
#include "server/ReplyFit.h"
#include "server/ServerLog.h"

namespace server {

// Adapts a handler that maps a request record to a reply record into the byte-level entry that
// GameService keeps per command. The entry unpacks the body, runs the handler in a storage
// transaction, turns a decoding failure or an exception into a result code, and frames the encoded
// reply. The code also goes back through `result`, which GameService logs. The register functions
// below fill the table and are called from GameService's constructor.
template <typename Request, typename Reply>
void addCommand(GameService& service, Reply (*handler)(GameContext&, const Request&))
{
    service.add(Request::kCommand,
                [handler](GameContext& ctx, const char* body, uint32_t length, int8_t& result) -> std::string {
                    Request request;
                    Reply reply;
                    uint32_t len = length;
                    if (KessaHouse::unpack(body, len, request) != zolt::kPduOk) {
                        reply.result = kResultBadRequest;
                        logLine(std::string("game: ") + Request::kName + " does not decode");
                    } else {
                        try {
                            // The try block encloses the transaction, so a throw from the handler
                            // leaves the transaction before the catch clauses build the refusal.
                            ctx.storage().transaction([&] { reply = handler(ctx, request); });
                        } catch (const Refusal& refusal) {
                            reply = Reply{};
                            reply.result = refusal.code;
                            logLine(std::string("game: ") + Request::kName + " refused: " + refusal.why);
                        } catch (const std::exception& e) {
                            // The handler may already have filled reply when the transaction
                            // itself throws; the reset keeps those fields out of the error reply.
                            reply = Reply{};
                            reply.result = kResultServerError;
                            logLine(std::string("game: ") + Request::kName + " failed: " + e.what());
                        }
                    }
                    std::string out;
                    // When the reply does not fit, a default record of the same type with only a
                    // code takes its place, so the client still gets the answer type it waits for.
                    if (!encodeBody(reply, out)) {
                        logLine(std::string("game: ") + Reply::kName + " too large, refused");
                        Reply small{};
                        small.result = kResultServerError;
                        encodeBody(small, out);
                    }
                    result = reply.result;
                    return replyFrame(Reply::kCommand, out);
                });
}

void registerSystemCommands(GameService& service);
void registerRoleCommands(GameService& service);
void registerRoomCommands(GameService& service);
void registerTaskCommands(GameService& service);
void registerFriendCommands(GameService& service);
void registerSignCommands(GameService& service);
void registerMessageCommands(GameService& service);
void registerBoardCommands(GameService& service);
void registerLotteryCommands(GameService& service);

} // namespace server
