// The player's own role state and every role seen: records, avatar models, points, messages.
#pragma once

#include "engine/base/RefPtr.h"
#include "game/avatar/CharacterModel.h"
#include "game/protocol/messages/KessaHouseRecords.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class Character;

// Main thread only. Every state operation works without a scene or a running director: the
// response dispatch fills it. Building a model registers armatures and looks the catalogue
// up, and never makes a node; nothing here posts an event or sends a request.
class CharacterManager {
public:
    static constexpr int64_t kVisitorUserId = 1;

    static CharacterManager* getInstance();
    static void destroyInstance();

    void addRoleInfo(const KessaHouse::Protocol_RoleInfo& record);
    // An unknown user gives an empty record carrying only that ID.
    KessaHouse::Protocol_RoleInfo getRoleInfo(int64_t userId) const;
    // A known user keeps everything but the nine appearance numbers (tags 3 to 11).
    void updateRoleInfo(const KessaHouse::Protocol_RoleInfo& record);
    // 1 (female) without an own record.
    int getMyGender() const;
    // The logged-in account's number, as the account store keeps it (0 before a login).
    int64_t getMyMivo() const;

    void addCharacterModel(const KessaHouse::Protocol_RoleInfo& record);
    // The catalogue items of the worn list; unknown IDs are left out.
    CharacterModel::MaterialList getDressByRoleInfo(const KessaHouse::Protocol_RoleInfo& record) const;
    CharacterModel* getModelByID(int64_t userId) const;
    CharacterModel::MaterialList getDownloadById(int64_t userId) const;
    // The own model is never removed.
    void removeCharacterModel(int64_t userId);

    // A new avatar on the user's model with the preset ("shop", "host", "guest") applied.
    Character* getCharacterByID(int64_t userId, const std::string& preset) const;
    Character* getMyself(const std::string& preset) const;
    static void setCharacterForShop(Character* avatar);
    static void setCharacterForHost(Character* avatar);
    static void setCharacterForGuest(Character* avatar);
    static void applyPreset(Character* avatar, const std::string& preset);

    void setMoney(const KessaHouse::RoleWealth& wealth);
    void setKessaFeed(int64_t userId, const std::string& text);
    int getUnreadMsgNumber() const;
    int getNewMessageCount() const { return newMessageCount_; }
    void setNewMessageCount(int count) { newMessageCount_ = count; }
    // Takes the item off the user's model and out of the stored record, then rebuilds the
    // model. No request is sent.
    void removeSpecificDress(int64_t userId, ClothingMaterial* material);

    bool getVisitorMode() const { return visitorMode_; }
    void setVisitorMode(bool on) { visitorMode_ = on; }
    int64_t getOwnUserId() const { return ownUserId_; }
    void setOwnUserId(int64_t id) { ownUserId_ = id; }
    int32_t getPoints() const { return points_; }
    void setPoints(int32_t points) { points_ = points; }
    const std::vector<KessaHouse::stLotteryItem>& getGiftBoxes() const { return giftBoxes_; }
    void setGiftBoxes(const std::vector<KessaHouse::stLotteryItem>& boxes) { giftBoxes_ = boxes; }
    const KessaHouse::S2C_BuyLottery& getLastLotteryReply() const { return lastLotteryReply_; }
    void setLastLotteryReply(const KessaHouse::S2C_BuyLottery& reply) { lastLotteryReply_ = reply; }
    const KessaHouse::S2C_LoadRoleSign& getSignInState() const { return signInState_; }
    void setSignInState(const KessaHouse::S2C_LoadRoleSign& state) { signInState_ = state; }
    bool getHasRole() const { return hasRole_; }
    void setHasRole(bool has) { hasRole_ = has; }
    int getClosetCategory() const { return closetCategory_; }
    void setClosetCategory(int category) { closetCategory_ = category; }
    int getDecorationEditorCategory() const { return decorationEditorCategory_; }
    void setDecorationEditorCategory(int category) { decorationEditorCategory_ = category; }
    const std::vector<KessaHouse::Message>& getMessages() const { return messages_; }
    void setMessages(const std::vector<KessaHouse::Message>& messages) { messages_ = messages; }

private:
    CharacterManager() = default;

    bool visitorMode_ = false;
    int64_t ownUserId_ = -1;
    // 0 until the first wealth record: a made-up balance would show on the user card.
    int32_t points_ = 0;
    std::vector<KessaHouse::stLotteryItem> giftBoxes_;
    KessaHouse::S2C_BuyLottery lastLotteryReply_;
    KessaHouse::S2C_LoadRoleSign signInState_;
    bool hasRole_ = false;
    int closetCategory_ = 108;
    int decorationEditorCategory_ = 11;
    std::map<int64_t, KessaHouse::Protocol_RoleInfo> roleRecords_;
    std::unordered_map<int64_t, engine::RefPtr<CharacterModel>> models_;
    std::vector<KessaHouse::Message> messages_;
    int newMessageCount_ = 0;
};
