// Resource lists, login to a game user ID, update information, data reports.
#include "server/GameCommands.h"

using namespace KessaHouse;

namespace server {

namespace {

// Each handler takes the call's GameContext and a decoded request and returns the reply, and
// registerSystemCommands hands them all to the service. The content lists and the update settings
// are only copied into replies. The login is the one that writes to storage: it gives an account
// its game user once and puts that user's ID into the session. It turns a caller away by throwing
// Refusal.
S2C_GetResource getResource(GameContext& ctx, const C2S_GetResource&)
{
    S2C_GetResource reply;
    for (const auto& list : ctx.env.content.lists()) {
        ResourceData data;
        data.version = list.version;
        data.url = list.url;
        reply.resources[list.name] = data;
    }
    return reply;
}

S2C_LoginAndGetUid loginAndGetUid(GameContext& ctx, const C2S_LoginAndGetUid& request)
{
    // The body carries the account as text, so it must equal the session's number in plain decimal
    // form: "07" does not match 7.
    if (request.account != std::to_string(ctx.session.account))
        throw Refusal{kResultForbidden, "account in the body is not the session's"};
    auto account = ctx.storage().findAccount(ctx.session.account);
    if (!account)
        throw Refusal{kResultNotFound, "session account missing"};
    // Both writes are needed: if the new ID were not stored with the account, the next login would
    // create a second user.
    if (account->uid <= 0) {
        account->uid = ctx.storage().createUser(account->number, ctx.config().startPoints);
        ctx.storage().putAccount(*account);
        logLine("game: account " + std::to_string(account->number) + " is user " + std::to_string(account->uid));
    }
    ctx.session.uid = account->uid;
    S2C_LoginAndGetUid reply;
    reply.uid = account->uid;
    reply.hasRole = ctx.storage().findRole(account->uid).has_value();
    return reply;
}

S2C_GetUpdateInfo getUpdateInfo(GameContext& ctx, const C2S_GetUpdateInfo&)
{
    S2C_GetUpdateInfo reply;
    // Clamped before the cast, because −1 would become 4294967295 as an unsigned number.
    reply.number = static_cast<uint32_t>(std::max(0, ctx.config().updateCode));
    reply.flag = ctx.config().updateCode > 0;
    reply.text = ctx.config().updateText;
    return reply;
}

S2C_DataReport dataReport(GameContext& ctx, const C2S_DataReport& request)
{
    GameContext::requireCount(request.items, 64, "data report");
    // Only the number of items is logged, not what they hold.
    logLine("game: data report of " + std::to_string(request.items.size()) + " items from account " +
            std::to_string(ctx.session.account));
    return {};
}

} // namespace

void registerSystemCommands(GameService& service)
{
    addCommand(service, &getResource);
    addCommand(service, &loginAndGetUid);
    addCommand(service, &getUpdateInfo);
    addCommand(service, &dataReport);
}

} // namespace server
