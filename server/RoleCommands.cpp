// Roles: create, load (own and another's), update; the web-page picture addresses.
#include "server/GameCommands.h"
#include "server/Profiles.h"
#include "server/PictureAddress.h"
#include "server/Seed.h"
#include "server/TextCheck.h"

using namespace KessaHouse;

namespace server {

namespace {

constexpr size_t kMaxUrl = 512;
constexpr size_t kMaxFinery = 64;

// What others see of a role is checked before it is kept: the name, and a picture address that
// can only be one this server hands out (an avatar or an uploaded picture).
void checkRole(GameContext& ctx, const Protocol_RoleInfo& role)
{
    if (!isValidNickname(role.nickname))
        throw Refusal{kResultBadRequest, "nickname of " + std::to_string(role.nickname.size()) +
                                             " bytes is empty, too long, not UTF-8 or has control characters"};
    GameContext::requireLength(role.extra, kMaxUrl, "picture address");
    const AddressBase base{ctx.config().baseUrl, ctx.config().avatarHosts};
    if (!role.extra.empty() && !isOwnPicture(base, role.extra))
        throw Refusal{kResultBadRequest, "picture address not on this server's picture hosts"};
    GameContext::requireCount(role.finery, kMaxFinery, "worn items");
}

S2C_CreateRole createRole(GameContext& ctx, const C2S_CreateRole& request)
{
    ctx.requireUser();
    if (request.role.uid != 0 && request.role.uid != ctx.session.uid)
        throw Refusal{kResultForbidden, "role for user " + std::to_string(request.role.uid)};
    checkRole(ctx, request.role);
    if (ctx.storage().findRole(ctx.session.uid))
        throw Refusal{kResultRefused, "user " + std::to_string(ctx.session.uid) + " already has a role"};
    Protocol_RoleInfo role = request.role;
    role.uid = ctx.session.uid;
    role.uin = static_cast<uint32_t>(ctx.session.account);
    if (role.extra.empty())
        role.extra = avatarUrl(ctx.config(), ctx.session.account, 100);
    ctx.storage().putRole(role);
    if (ctx.storage().room(role.uid).empty())
        ctx.storage().putRoom(role.uid, ctx.env.content.starterRoom());
    welcomeNewRole(ctx.storage(), role.uid, ctx.now);
    S2C_CreateRole reply;
    reply.role = role;
    reply.wealth = wealthOf(ctx.me().points);
    return reply;
}

S2C_LoadRole loadRole(GameContext& ctx, const C2S_LoadRole& request)
{
    S2C_LoadRole reply;
    reply.role = ctx.roleOf(request.uid);
    // Points are private: another player's role comes without them, so the client keeps its own.
    if (request.uid == ctx.session.uid)
        reply.wealth = wealthOf(ctx.me().points);
    return reply;
}

S2C_LoadOtherRole loadOtherRole(GameContext& ctx, const C2S_LoadOtherRole& request)
{
    S2C_LoadOtherRole reply;
    reply.role = ctx.roleOf(request.uid);
    return reply;
}

S2C_UpdateRole updateRole(GameContext& ctx, const C2S_UpdateRole& request)
{
    ctx.requireSelf(request.role.uid, "role update");
    checkRole(ctx, request.role);
    auto stored = ctx.storage().findRole(ctx.session.uid);
    if (!stored)
        throw Refusal{kResultNotFound, "no role to update"};
    Protocol_RoleInfo role = request.role;
    role.uin = stored->uin; // the account number is the server's to say
    if (role.extra.empty())
        role.extra = stored->extra;
    ctx.storage().putRole(role);
    return {};
}

S2C_UpdateH5 updateH5(GameContext& ctx, const C2S_UpdateH5& request)
{
    // The web page shows these to anyone: only pictures uploaded to this server.
    const AddressBase base{ctx.config().baseUrl, ctx.config().avatarHosts};
    for (const std::string* url : {&request.info.roleUrl, &request.info.roomUrl})
        if (!url->empty() && !isOwnUpload(base, *url))
            throw Refusal{kResultBadRequest, "web-page picture address not an upload of this server"};
    User me = ctx.me();
    if (!request.info.roleUrl.empty()) {
        me.roleUrl = request.info.roleUrl;
        me.roleUrlTime = ctx.now;
    }
    if (!request.info.roomUrl.empty()) {
        me.roomUrl = request.info.roomUrl;
        me.roomUrlTime = ctx.now;
    }
    ctx.storage().putUser(me);
    return {};
}

} // namespace

void registerRoleCommands(GameService& service)
{
    addCommand(service, &createRole);
    addCommand(service, &loadRole);
    addCommand(service, &loadOtherRole);
    addCommand(service, &updateRole);
    addCommand(service, &updateH5);
}

} // namespace server
