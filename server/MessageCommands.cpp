// The own message list: loading it, marking it read, counting what is new.
#include "server/GameCommands.h"

using namespace KessaHouse;

namespace server {

namespace {

// Serves a player's own message list: loading it, marking it read and counting the unread entries.
// Each handler first passes the request's uid to requireSelf and then works with the session's
// uid, so the uid sent by the client never selects whose messages are touched.
constexpr int kMaxMessages = 200;

S2C_LoadRoleMsg loadRoleMsg(GameContext& ctx, const C2S_LoadRoleMsg& request)
{
    ctx.requireSelf(request.uid, "message list");
    S2C_LoadRoleMsg reply;
    reply.messages = ctx.storage().messages(ctx.session.uid, kMaxMessages);
    // The limit above bounds the number of messages, this step the size of the reply. A result of
    // zero means nothing was cut, and no line is logged.
    if (const size_t dropped = fitNewest(reply, reply.messages))
        logLine("game: message list of user " + std::to_string(ctx.session.uid) + " cut by " +
                std::to_string(dropped) + " to fit the reply");
    return reply;
}

S2C_ReadRoleMsg readRoleMsg(GameContext& ctx, const C2S_ReadRoleMsg& request)
{
    ctx.requireSelf(request.uid, "message read mark");
    ctx.storage().markMessagesRead(ctx.session.uid);
    return {};
}

S2C_NewMsgNum newMsgNum(GameContext& ctx, const C2S_NewMsgNum& request)
{
    ctx.requireSelf(request.uid, "new message count");
    S2C_NewMsgNum reply;
    reply.count = static_cast<uint32_t>(ctx.storage().unreadMessages(ctx.session.uid));
    return reply;
}

} // namespace

void registerMessageCommands(GameService& service)
{
    addCommand(service, &loadRoleMsg);
    addCommand(service, &readRoleMsg);
    addCommand(service, &newMsgNum);
}

} // namespace server
