// The daily check-in and its note: state, check-in, the note with its mood, reading a note.
#include "server/GameCommands.h"

using namespace KessaHouse;

namespace server {

namespace {

constexpr size_t kMaxNoteText = 1024;

// The first check-in of a day pays; returns the points paid.
int32_t checkIn(GameContext& ctx, User& me)
{
    if (me.lastSignDay == ctx.day())
        return 0;
    me.lastSignDay = ctx.day();
    ++me.signCount;
    me.points += ctx.config().signReward;
    return ctx.config().signReward;
}

S2C_LoadRoleSign loadRoleSign(GameContext& ctx, const C2S_LoadRoleSign& request)
{
    ctx.requireSelf(request.uid, "check-in state");
    const User me = ctx.me();
    S2C_LoadRoleSign reply;
    reply.signCount = static_cast<uint16_t>(std::min<int64_t>(me.signCount, 65535));
    reply.signFlag = me.lastSignDay == ctx.day();
    return reply;
}

S2C_RoleSign roleSign(GameContext& ctx, const C2S_RoleSign& request)
{
    ctx.requireSelf(request.uid, "check-in");
    User me = ctx.me();
    if (checkIn(ctx, me) == 0)
        throw Refusal{kResultRefused, "already checked in today"};
    ctx.storage().putUser(me);
    return {};
}

S2C_UpdateRoleNote updateRoleNote(GameContext& ctx, const C2S_UpdateRoleNote& request)
{
    ctx.requireSelf(request.uid, "check-in note");
    GameContext::requireLength(request.text, kMaxNoteText, "note text");
    GameContext::requireLength(request.expression, 64, "expression");
    User me = ctx.me();
    S2C_UpdateRoleNote reply;
    reply.value1 = checkIn(ctx, me);
    me.noteText = request.text;
    me.noteStamp = ctx.now;
    ctx.storage().putUser(me);
    reply.balance = static_cast<int32_t>(me.points);
    return reply;
}

S2C_LoadRoleNote loadRoleNote(GameContext& ctx, const C2S_LoadRoleNote& request)
{
    const auto user = ctx.storage().findUser(request.uid);
    if (!user)
        throw Refusal{kResultNotFound, "no user " + std::to_string(request.uid)};
    S2C_LoadRoleNote reply;
    // The client files the note under the user named by this field, so it carries the user ID.
    reply.stamp = request.uid;
    reply.content = user->noteText;
    return reply;
}

} // namespace

void registerSignCommands(GameService& service)
{
    addCommand(service, &loadRoleSign);
    addCommand(service, &roleSign);
    addCommand(service, &updateRoleNote);
    addCommand(service, &loadRoleNote);
}

} // namespace server
