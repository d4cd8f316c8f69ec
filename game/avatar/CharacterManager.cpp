// Role records to avatar models, the presets, and the player's shared state.
#include "game/avatar/CharacterManager.h"

#include "game/app/UserAccount.h"
#include "game/avatar/AvatarLog.h"
#include "game/avatar/Character.h"
#include "game/avatar/DefaultDress.h"
#include "game/catalogue/ResTable.h"

#include <algorithm>

namespace {

// Returns a reference to the pointer itself, so that getInstance and destroyInstance can both
// assign through it.
CharacterManager*& instance()
{
    static CharacterManager* manager = nullptr;
    return manager;
}

// Face part tags in the order they are put on, with the item used when a role's ID is not in
// the face catalogue.
struct FacePart {
    // A pointer to member lets one loop in addCharacterModel read all the face numbers:
    // record.*field is part6 for the first row, part4 for the second.
    int64_t KessaHouse::Protocol_RoleInfo::*field;
    int tag;
    int defaultId;
};
constexpr FacePart kFaceParts[] = {
    {&KessaHouse::Protocol_RoleInfo::part6, 6, 300010002},
    {&KessaHouse::Protocol_RoleInfo::part4, 4, 300030000},
    {&KessaHouse::Protocol_RoleInfo::part10, 10, 300060008},
    {&KessaHouse::Protocol_RoleInfo::part11, 11, 300040000},
    {&KessaHouse::Protocol_RoleInfo::part7, 7, 300050000},
};

// The part key each face tag holds.
std::string partKeyOfTag(int tag)
{
    // A row added to kFaceParts needs a case here too, since addCharacterModel compares this key
    // with the item's description.
    switch (tag) {
    case 6: return "face";
    case 4: return "eyes";
    case 10: return "brow";
    case 11: return "nose";
    case 7: return "mouth";
    default: return "";
    }
}

} // namespace

CharacterManager* CharacterManager::getInstance()
{
    if (!instance()) instance() = new CharacterManager();
    return instance();
}

// The pointer is reset so that a later getInstance builds a new manager with fresh state. Pointers
// obtained earlier are no longer valid.
void CharacterManager::destroyInstance()
{
    delete instance();
    instance() = nullptr;
}

// Replaces the whole stored record of that user, unlike updateRoleInfo, which merges into it.
void CharacterManager::addRoleInfo(const KessaHouse::Protocol_RoleInfo& record)
{
    roleRecords_[record.uid] = record;
}

KessaHouse::Protocol_RoleInfo CharacterManager::getRoleInfo(int64_t userId) const
{
    auto it = roleRecords_.find(userId);
    if (it != roleRecords_.end()) return it->second;
    KessaHouse::Protocol_RoleInfo empty;
    empty.uid = userId;
    return empty;
}

// Changes the record only. A model already built keeps its old face until addCharacterModel is
// called for that user. Gender, nickname and worn list of a known user are not taken from the new
// record.
void CharacterManager::updateRoleInfo(const KessaHouse::Protocol_RoleInfo& record)
{
    auto it = roleRecords_.find(record.uid);
    if (it == roleRecords_.end()) {
        // For a user not seen before there is nothing to merge with, so the record is stored
        // whole.
        roleRecords_[record.uid] = record;
        return;
    }
    KessaHouse::Protocol_RoleInfo& stored = it->second;
    stored.part3 = record.part3;
    stored.part4 = record.part4;
    stored.part5 = record.part5;
    stored.part6 = record.part6;
    stored.part7 = record.part7;
    stored.part8 = record.part8;
    stored.part9 = record.part9;
    stored.part10 = record.part10;
    stored.part11 = record.part11;
}

int CharacterManager::getMyGender() const
{
    auto it = roleRecords_.find(ownUserId_);
    return it == roleRecords_.end() ? 1 : it->second.gender;
}

int64_t CharacterManager::getMyMivo() const
{
    return UserAccount::getInstance()->getAccountNumber();
}

// Stores the record and builds a new model from it: identity, then face parts, then worn items. A
// model already held for the user is replaced, not updated, so its tried outfit is not carried
// over and avatars made on it are not moved to the new one.
void CharacterManager::addCharacterModel(const KessaHouse::Protocol_RoleInfo& record)
{
    addRoleInfo(record);
    engine::RefPtr<CharacterModel> model = CharacterModel::create();
    model->setUserId(record.uid);
    model->setGender(record.gender);
    model->setRoleName(record.nickname);
    ResTable* table = ResTable::getInstance();
    for (const FacePart& part : kFaceParts) {
        // The record holds 64-bit numbers but the catalogue takes an int. Without the range test
        // 4294967297 would be cut down to 1 and could find an unrelated item. Zero and negative
        // numbers skip the lookup as well.
        const int64_t id = record.*part.field;
        ClothingMaterial* face = id > 0 && id <= INT32_MAX ? table->getFaceItemById(static_cast<int>(id)) : nullptr;
        // A face ID of another part would take that part's place and leave this one empty.
        if (face && face->getDescription() != partKeyOfTag(part.tag)) {
            avatar::logFaultOnce("facepart#" + std::to_string(id),
                                 "face item " + std::to_string(id) + " is not a \"" + partKeyOfTag(part.tag) +
                                     "\" part; the default is worn");
            face = nullptr;
        }
        // Serves an ID out of range, one the catalogue lacks and one of the wrong part alike. If
        // the default is not in the catalogue either, the part stays unset.
        if (!face) face = table->getFaceItemById(part.defaultId);
        if (face) model->addFaceMaterial(face);
    }
    // The test looks at the record, not at the items found: a worn list made up wholly of unknown
    // IDs queues nothing, not even the shoes. Either way initMaterials just queues; the items are
    // put on by initPuton.
    if (record.finery.empty()) {
        model->initMaterials({DefaultDress::createMaterial(DefaultDress::kShoes)});
    } else {
        model->initMaterials(getDressByRoleInfo(record));
    }
    // The map's reference keeps the model alive; create returns it autoreleased.
    models_[record.uid] = model;
}

// Keeps the order of the worn list, which matters because a later item pushes off an earlier one
// that shares a bone with it.
CharacterModel::MaterialList CharacterManager::getDressByRoleInfo(const KessaHouse::Protocol_RoleInfo& record) const
{
    CharacterModel::MaterialList list;
    ResTable* table = ResTable::getInstance();
    for (const auto& item : record.finery) {
        ClothingMaterial* material = table->getClothItemById(item.itemId);
        if (material) {
            list.push_back(material);
        } else {
            avatar::logFaultOnce("cloth#" + std::to_string(item.itemId),
                                 "worn item " + std::to_string(item.itemId) + " is not in the clothing catalogue; left out");
        }
    }
    return list;
}

// The pointer is borrowed from the map. Replacing or removing the user's model may end its life,
// so look it up again instead of keeping it.
CharacterModel* CharacterManager::getModelByID(int64_t userId) const
{
    auto it = models_.find(userId);
    return it == models_.end() ? nullptr : it->second.get();
}

CharacterModel::MaterialList CharacterManager::getDownloadById(int64_t userId) const
{
    CharacterModel* model = getModelByID(userId);
    return model ? model->getMaterialDownload() : CharacterModel::MaterialList{};
}

void CharacterManager::removeCharacterModel(int64_t userId)
{
    if (userId == ownUserId_) return;
    models_.erase(userId);
}

// Gives null until addCharacterModel has run for the user.
Character* CharacterManager::getCharacterByID(int64_t userId, const std::string& preset) const
{
    CharacterModel* model = getModelByID(userId);
    if (!model) return nullptr;
    Character* avatar = Character::create(model);
    if (avatar) applyPreset(avatar, preset);
    return avatar;
}

// An own user ID wins over visitor mode. With neither there is no avatar and the result is null.
Character* CharacterManager::getMyself(const std::string& preset) const
{
    if (ownUserId_ > 0) return getCharacterByID(ownUserId_, preset);
    if (visitorMode_) return getCharacterByID(kVisitorUserId, preset);
    return nullptr;
}

namespace {

// The presets share layer, stance and visibility and differ in scale and facing: host and guest
// have the same 0.32 scale but opposite left flags.
void applyPresetValues(Character* avatar, float scale, bool left, bool front)
{
    if (!avatar) return;
    avatar->setLocalZOrder(2);
    avatar->setMotionState("stand");
    avatar->setRoleScale(scale);
    avatar->setDirection(left, front);
    avatar->setVisible(true);
}

} // namespace

void CharacterManager::setCharacterForShop(Character* avatar) { applyPresetValues(avatar, 0.5f, true, true); }
void CharacterManager::setCharacterForHost(Character* avatar) { applyPresetValues(avatar, 0.32f, true, true); }
void CharacterManager::setCharacterForGuest(Character* avatar) { applyPresetValues(avatar, 0.32f, false, true); }

// The match is exact, and any other name leaves the avatar as it was created.
void CharacterManager::applyPreset(Character* avatar, const std::string& preset)
{
    if (preset == "shop") setCharacterForShop(avatar);
    else if (preset == "host") setCharacterForHost(avatar);
    else if (preset == "guest") setCharacterForGuest(avatar);
}

void CharacterManager::setMoney(const KessaHouse::RoleWealth& wealth)
{
    // The first entry is taken as the balance. An empty record leaves the former points in place.
    if (!wealth.items.empty()) points_ = wealth.items.front().amount;
}

void CharacterManager::setKessaFeed(int64_t userId, const std::string& text)
{
    if (CharacterModel* model = getModelByID(userId)) model->setKessaFeed(text);
}

// Counted afresh from the message list, independently of newMessageCount_, which is set from
// outside.
int CharacterManager::getUnreadMsgNumber() const
{
    return static_cast<int>(std::count_if(messages_.begin(), messages_.end(),
                                          [](const KessaHouse::Message& m) { return m.isRead == 0; }));
}

// Does nothing unless the user has a model. The record is edited as a copy and goes back into the
// store through addCharacterModel.
void CharacterManager::removeSpecificDress(int64_t userId, ClothingMaterial* material)
{
    CharacterModel* model = getModelByID(userId);
    if (!model || !material) return;
    model->untryMaterial(material, false);
    KessaHouse::Protocol_RoleInfo record = getRoleInfo(userId);
    // Removes every row with this ID, so duplicates go too. If that empties the list, the rebuilt
    // model starts with the default shoes.
    record.finery.erase(std::remove_if(record.finery.begin(), record.finery.end(),
                                       [&](const auto& item) { return item.itemId == material->getId(); }),
                        record.finery.end());
    // This replaces the model looked up above, so that pointer must not be used after the call.
    addCharacterModel(record);
}
