// Roles: create, load (own and another's), update; the web-page picture addresses.
#include "server/GameCommands.h"
#include "server/Profiles.h"
#include "server/PictureAddress.h"
#include "server/Seed.h"
#include "server/TextCheck.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>

using namespace KessaHouse;

namespace server {

namespace {

constexpr size_t kMaxUrl = 512;
constexpr size_t kMaxFinery = 64;
constexpr int64_t kLastDefaultItem = 10000;
constexpr int32_t kSuitCategory = 107;

// The sex code a role of this gender may wear (1 male, 2 female; 3 fits both).
int sexCodeOfGender(int gender) { return gender == 1 ? 2 : 1; }

// A stored role is one every client can draw: each worn item a catalogue item of the role's
// gender that it may wear, once; no suit (a suit is a set of items, never worn itself).
void checkWorn(GameContext& ctx, const Protocol_RoleInfo& role)
{
    const ContentLibrary& content = ctx.env.content;
    std::set<int64_t> seen;
    std::vector<int32_t> won;
    bool wonRead = false;
    for (const Protocol_FineryItem& worn : role.finery) {
        const std::string id = std::to_string(worn.itemId);
        if (worn.itemId <= kLastDefaultItem)
            throw Refusal{kResultBadRequest, "worn item " + id + " is a built-in default"};
        if (!seen.insert(worn.itemId).second)
            throw Refusal{kResultBadRequest, "worn item " + id + " twice"};
        // A server started without clothing content cannot tell; it keeps what it is sent.
        if (!content.hasClothing())
            continue;
        const Wearable* item = content.clothing(worn.itemId);
        if (!item)
            throw Refusal{kResultBadRequest, "worn item " + id + " is not in the clothing catalogue"};
        if (item->category == kSuitCategory)
            throw Refusal{kResultBadRequest, "worn item " + id + " is a suit"};
        if ((item->sexCode & sexCodeOfGender(role.gender)) == 0)
            throw Refusal{kResultBadRequest, "worn item " + id + " is for the other gender"};
        if (item->reward) {
            if (!wonRead) {
                won = ctx.storage().rewards(ctx.session.uid);
                wonRead = true;
            }
            if (std::find(won.begin(), won.end(), worn.itemId) == won.end())
                throw Refusal{kResultBadRequest, "worn item " + id + " is a reward not won"};
        }
    }
}

// Each face tag is 0 (the default) or a face part of its own kind for the role's gender.
void checkFace(GameContext& ctx, const Protocol_RoleInfo& role)
{
    const std::pair<int64_t, int32_t> parts[] = {
        {role.part6, 111101}, {role.part4, 111103}, {role.part11, 111104}, {role.part7, 111105}, {role.part10, 111106}};
    if (!ctx.env.content.hasClothing())
        return;
    for (const auto& [id, category] : parts) {
        if (id == 0)
            continue;
        const Wearable* part = id > 0 && id <= INT32_MAX ? ctx.env.content.facePart(static_cast<int32_t>(id)) : nullptr;
        if (!part || part->category != category || (part->sexCode & sexCodeOfGender(role.gender)) == 0)
            throw Refusal{kResultBadRequest, "face part " + std::to_string(id) + " does not fit category " +
                                                 std::to_string(category) + " of this gender"};
    }
}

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
    if (role.gender != 0 && role.gender != 1)
        throw Refusal{kResultBadRequest, "gender " + std::to_string(role.gender)};
    checkWorn(ctx, role);
    checkFace(ctx, role);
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
    // The web page shows these to anyone: only pictures uploaded to this server. The game
    // reports an upload's address with the ".png" it appends to fetch it; the address is kept
    // as it was handed out.
    const AddressBase base{ctx.config().baseUrl, ctx.config().avatarHosts};
    auto handedOut = [&base](std::string url) {
        static const std::string png = ".png";
        if (url.size() > png.size() && url.compare(url.size() - png.size(), png.size(), png) == 0 &&
            isOwnUpload(base, url.substr(0, url.size() - png.size())))
            url.resize(url.size() - png.size());
        return url;
    };
    const std::string roleUrl = handedOut(request.info.roleUrl);
    const std::string roomUrl = handedOut(request.info.roomUrl);
    for (const std::string* url : {&roleUrl, &roomUrl})
        if (!url->empty() && !isOwnUpload(base, *url))
            throw Refusal{kResultBadRequest, "web-page picture address not an upload of this server"};
    User me = ctx.me();
    if (!roleUrl.empty()) {
        me.roleUrl = roleUrl;
        me.roleUrlTime = ctx.now;
    }
    if (!roomUrl.empty()) {
        me.roomUrl = roomUrl;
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
