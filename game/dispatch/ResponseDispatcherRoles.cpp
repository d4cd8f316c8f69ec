// The handlers of replies that fill the character manager: the own user ID, roles, points,
// sign-in, messages, notes and gift boxes.
#include "game/dispatch/ResponseDispatcher.h"

#include "game/app/EventNames.h"
#include "game/avatar/CharacterManager.h"
#include "game/dispatch/ReplyDecode.h"
#include "game/protocol/messages/KessaHouseRecords.h"

using namespace KessaHouse;

// Fills the shared CharacterManager from replies about the player's account, roles, currency,
// sign-in, messages, notes and gift boxes. Most handlers pass the frame, the host error, an event
// name and a small lambda to a decode helper; the lambda holds just the state change for that
// reply. Handlers that add a character model use the main-thread variant of the helper. The
// gift-box purchase decodes by itself, since it must store a reply and post its event even when
// the body cannot be read.
void ResponseDispatcher::dispatchGetUid(const ProtocolData& data, int error)
{
    handleReply<S2C_LoginAndGetUid>(data, error, EVENT_GET_UID, [](const S2C_LoginAndGetUid& reply) {
        // This ID is what the room handler compares with the room's user to recognise the player's
        // own room, and what the closet uses to find the record it saves.
        CharacterManager::getInstance()->setOwnUserId(reply.uid);
        CharacterManager::getInstance()->setHasRole(reply.hasRole);
    });
}

void ResponseDispatcher::dispatchRoleCreate(const ProtocolData& data, int error)
{
    handleReplyOnMainThread<S2C_CreateRole>(data, error, EVENT_ROLE_CREATE, [](const S2C_CreateRole& reply) {
        CharacterManager* characters = CharacterManager::getInstance();
        // Set to true outright, not read from the reply as in dispatchGetUid: a successful
        // creation is itself the proof that a role exists.
        characters->setHasRole(true);
        characters->addCharacterModel(reply.role);
        characters->setMoney(reply.wealth);
    });
}

void ResponseDispatcher::dispatchRoleLoad(const ProtocolData& data, int error)
{
    handleReplyOnMainThread<S2C_LoadRole>(data, error, EVENT_ROLE_LOAD, [](const S2C_LoadRole& reply) {
        CharacterManager::getInstance()->addCharacterModel(reply.role);
        CharacterManager::getInstance()->setMoney(reply.wealth);
    });
}

void ResponseDispatcher::dispatchFriendLoad(const ProtocolData& data, int error)
{
    handleReplyOnMainThread<S2C_LoadOtherRole>(data, error, EVENT_FRIEND_ROLE_LOAD, [](const S2C_LoadOtherRole& reply) {
        // The model belongs to another user, so unlike dispatchRoleLoad this must leave the
        // player's own money alone.
        CharacterManager::getInstance()->addCharacterModel(reply.role);
    });
}

void ResponseDispatcher::dispatchTaskReward(const ProtocolData& data, int error)
{
    handleReply<S2C_TaskResult>(data, error, EVENT_TASK_REWARD, [](const S2C_TaskResult& reply) {
        // Task rewards and note updates return a balance that goes to setPoints, while replies
        // with a wealth field go to setMoney. The two amounts are stored apart and must not be
        // swapped.
        CharacterManager::getInstance()->setPoints(reply.balance);
    });
}

void ResponseDispatcher::dispatchLoadRoleSign(const ProtocolData& data, int error)
{
    handleReply<S2C_LoadRoleSign>(data, error, EVENT_LOAD_ROLE_SIGN, [](const S2C_LoadRoleSign& reply) {
        CharacterManager::getInstance()->setSignInState(reply);
    });
}

void ResponseDispatcher::dispatchMsgLoad(const ProtocolData& data, int error)
{
    handleReply<S2C_LoadRoleMsg>(data, error, EVENT_MSG_LOAD, [](const S2C_LoadRoleMsg& reply) {
        CharacterManager::getInstance()->setMessages(reply.messages);
    });
}

void ResponseDispatcher::dispatchNewMsgNum(const ProtocolData& data, int error)
{
    handleReply<S2C_NewMsgNum>(data, error, EVENT_NEW_MSG_NUM, [](const S2C_NewMsgNum& reply) {
        CharacterManager::getInstance()->setNewMessageCount(static_cast<int>(reply.count));
    });
}

void ResponseDispatcher::dispatchUpdateRoleNote(const ProtocolData& data, int error)
{
    handleReply<S2C_UpdateRoleNote>(data, error, EVENT_UPDATE_ROLE_NOTE, [](const S2C_UpdateRoleNote& reply) {
        CharacterManager::getInstance()->setPoints(reply.balance);
    });
}

void ResponseDispatcher::dispatchLoadRoleNote(const ProtocolData& data, int error)
{
    handleReply<S2C_LoadRoleNote>(data, error, EVENT_LOAD_ROLE_NOTE, [](const S2C_LoadRoleNote& reply) {
        CharacterManager::getInstance()->setKessaFeed(reply.stamp, reply.content);
    });
}

void ResponseDispatcher::dispatchPresentBoxList(const ProtocolData& data, int error)
{
    handleReply<S2C_GetLotteryList>(data, error, EVENT_GET_LOTTERY_LIST, [](const S2C_GetLotteryList& reply) {
        CharacterManager::getInstance()->setGiftBoxes(reply.boxes.items);
        CharacterManager::getInstance()->setMoney(reply.wealth);
    });
}

void ResponseDispatcher::dispatchBuyPresentItem(const ProtocolData& data, int error)
{
    // A host failure carries no reply to decode, so the stored lottery reply stays as it was and
    // listeners get result -1 with the host's code.
    if (error != 0) {
        notify(EVENT_BUY_LOTTERY, {-1, error, data.extra});
        return;
    }
    // The gift-box screen reads the stored reply's result, so what was decoded is kept and the
    // purchase event is a success in every case; only a real purchase refreshes the points.
    S2C_BuyLottery reply;
    // Turns true after the last field is read. If reading throws halfway, the reply may still show
    // result 0, and this flag keeps that from counting as a purchase.
    bool decoded = false;
    try {
        zolt::PaxInputStream<> is(data.body(), data.bodyLength);
        reply.resetDefault();
        reply.readFrom(is);
        decoded = true;
    } catch (...) {
    }
    // Must come before the event: notify is synchronous, so a listener that reads the stored reply
    // does so before notify returns.
    CharacterManager::getInstance()->setLastLotteryReply(reply);
    notify(EVENT_BUY_LOTTERY, {0, 0, data.extra});
    if (decoded && reply.result == 0) {
        // The amount is stored before EVENT_WEALTH_LOAD goes out, so a listener that reads the
        // money during the event finds the new value.
        CharacterManager::getInstance()->setMoney(reply.wealth);
        notify(EVENT_WEALTH_LOAD, {0, 0, data.extra});
    }
}
