// Gift boxes: the list with what the player owns, and buying one with a draw.
#include "server/GameCommands.h"
#include "server/Profiles.h"

#include <algorithm>
#include <set>

using namespace KessaHouse;

namespace server {

namespace {

// Answers two game commands: the list of gift boxes with the owned prizes flagged, and the
// purchase of a box, which charges points and may draw a prize. Both take the player from the
// session and let boxesFor flag the prizes found in the set that ownedBy builds from the stored
// rewards. The purchase draws only from unflagged prizes and keeps its result under the client's
// purchase id, which a retry is answered from.
std::vector<stLotteryItem> boxesFor(GameContext& ctx, const std::set<int32_t>& owned)
{
    auto boxes = ctx.storage().lotteryBoxes();
    for (auto& box : boxes)
        for (auto& prize : box.prizes)
            prize.flag = owned.count(prize.itemId) != 0;
    return boxes;
}

std::set<int32_t> ownedBy(GameContext& ctx)
{
    const auto list = ctx.storage().rewards(ctx.session.uid);
    return {list.begin(), list.end()};
}

S2C_GetLotteryList getLotteryList(GameContext& ctx, const C2S_GetLotteryList&)
{
    const User me = ctx.me();
    S2C_GetLotteryList reply;
    reply.boxes.items = boxesFor(ctx, ownedBy(ctx));
    reply.wealth = wealthOf(me.points);
    return reply;
}

S2C_BuyLottery buyLottery(GameContext& ctx, const C2S_BuyLottery& request)
{
    User me = ctx.me();
    // A purchase already paid (its reply was lost and the player retried): the same answer,
    // with the points as they are now, and nothing charged.
    if (request.purchaseId != 0) {
        // This comes before the checks of box, prizes and points: the first run may have spent the
        // points or given out the last open prize, and the retry would then be refused although it
        // was paid.
        if (const auto paid = ctx.storage().paidPurchase(ctx.session.uid, request.purchaseId)) {
            if (paid->boxId != request.boxId)
                throw Refusal{kResultBadRequest, "purchase " + std::to_string(request.purchaseId) + " was of another box"};
            S2C_BuyLottery reply;
            reply.value = paid->value;
            // A value of 1 marks a win; for a loss the prize keeps its defaults, as in the first
            // answer.
            if (paid->value == 1) {
                reply.prize.itemId = paid->itemId;
                reply.prize.flag = true;
            }
            reply.wealth = wealthOf(me.points);
            logLine("game: purchase " + std::to_string(request.purchaseId) + " of user " +
                    std::to_string(ctx.session.uid) + " repeated, answered without a charge");
            return reply;
        }
    }
    const auto owned = ownedBy(ctx);
    const auto boxes = boxesFor(ctx, owned);
    const auto box = std::find_if(boxes.begin(), boxes.end(),
                                  [&](const stLotteryItem& b) { return b.boxId == request.boxId; });
    if (box == boxes.end())
        throw Refusal{kResultNotFound, "no gift box " + std::to_string(request.boxId)};
    std::vector<int32_t> open;
    for (const auto& prize : box->prizes)
        if (!prize.flag)
            open.push_back(prize.itemId);
    if (open.empty())
        throw Refusal{kResultRefused, "every prize of box " + std::to_string(request.boxId) + " owned"};

    S2C_BuyLottery reply;
    // Returns before anything is stored, so the purchase id stays unused and the same request can
    // go through once the points suffice.
    if (me.points < box->price) {
        // Not a failure of the request: the client reads result 11 from a decoded reply.
        reply.result = kResultNoPoints;
        reply.wealth = wealthOf(me.points);
        return reply;
    }
    me.points -= box->price;
    if (ctx.env.random(100) < ctx.config().lotteryWinPercent) {
        // The drawn number is used directly as an index, so random(n) has to stay within 0 to n −
        // 1. The list cannot be empty here, as that case was refused above.
        const int32_t itemId = open[static_cast<size_t>(ctx.env.random(static_cast<int>(open.size())))];
        ctx.storage().addReward(ctx.session.uid, itemId);
        reply.value = 1;
        reply.prize.itemId = itemId;
        reply.prize.flag = true;
        Message message;
        message.time = ctx.now;
        message.text = "你从" + box->name + "中获得了一件礼物";
        message.fromUid = ctx.session.uid;
        message.type = 3;
        message.fromName = box->name;
        ctx.storage().addMessage(ctx.session.uid, message);
    }
    // The lowered points are stored for a win and a loss alike.
    ctx.storage().putUser(me);
    // Id 0 stands for no id: nothing is remembered, and a repeated request is charged as a new
    // purchase.
    if (request.purchaseId != 0)
        ctx.storage().putPaidPurchase(ctx.session.uid, request.purchaseId,
                                      PaidPurchase{request.boxId, reply.value, reply.prize.itemId});
    reply.wealth = wealthOf(me.points);
    return reply;
}

} // namespace

void registerLotteryCommands(GameService& service)
{
    addCommand(service, &getLotteryList);
    addCommand(service, &buyLottery);
}

} // namespace server
