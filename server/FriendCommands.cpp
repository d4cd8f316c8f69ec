// Friends: the own list, adding and removing one's own relations, the random visit.
#include "server/GameCommands.h"
#include "server/Profiles.h"

using namespace KessaHouse;

namespace server {

namespace {

// Answers four friend requests, each through a handler that addCommand runs inside a storage
// transaction. The list is given only when the request names the session's own user; adding and
// deleting take the owner from the session and use the request's uid for the other user. A handler
// either returns a filled reply or throws Refusal, whose code becomes the reply's result.
constexpr int kMaxFriends = 500;

S2C_LoadFriendList loadFriendList(GameContext& ctx, const C2S_LoadFriendList& request)
{
    ctx.requireSelf(request.uid, "friend list");
    S2C_LoadFriendList reply;
    for (int64_t uid : ctx.storage().friends(ctx.session.uid)) {
        if (auto item = friendItemOf(ctx.storage(), uid))
            reply.friends.push_back(std::move(*item));
        // The limit counts entries in the reply, so friends for whom friendItemOf gives nothing do
        // not use up a place.
        if (reply.friends.size() >= kMaxFriends)
            break;
    }
    if (const size_t dropped = fitNewest(reply, reply.friends))
        logLine("game: friend list of user " + std::to_string(ctx.session.uid) + " cut by " +
                std::to_string(dropped) + " to fit the reply");
    return reply;
}

S2C_AddFriend addFriend(GameContext& ctx, const C2S_AddFriend& request)
{
    ctx.requireUser();
    if (request.uid == ctx.session.uid)
        throw Refusal{kResultRefused, "befriending oneself"};
    ctx.roleOf(request.uid); // refused when there is no such player
    ctx.storage().addFriend(ctx.session.uid, request.uid, ctx.now);
    S2C_AddFriend reply;
    reply.uid = request.uid;
    return reply;
}

S2C_DeleteFriend deleteFriend(GameContext& ctx, const C2S_DeleteFriend& request)
{
    ctx.requireUser();
    if (!ctx.storage().deleteFriend(ctx.session.uid, request.uid))
        throw Refusal{kResultNotFound, "user " + std::to_string(request.uid) + " is no friend"};
    S2C_DeleteFriend reply;
    reply.uid = request.uid;
    return reply;
}

S2C_GetHotUser getHotUser(GameContext& ctx, const C2S_GetHotUser& request)
{
    const int64_t uid = ctx.storage().randomUserWithRole(ctx.session.uid, request.uid);
    // A uid of zero or below skips the lookup, so it ends in the same refusal as a user without an
    // item.
    auto item = uid > 0 ? friendItemOf(ctx.storage(), uid) : std::nullopt;
    if (!item)
        throw Refusal{kResultNotFound, "nobody else to visit"};
    S2C_GetHotUser reply;
    reply.uid = uid;
    reply.user = std::move(*item);
    return reply;
}

} // namespace

void registerFriendCommands(GameService& service)
{
    // addCommand deduces the request and reply types from the handler's signature, and the command
    // number comes from the request type.
    addCommand(service, &loadFriendList);
    addCommand(service, &addFriend);
    addCommand(service, &deleteFriend);
    addCommand(service, &getHotUser);
}

} // namespace server
