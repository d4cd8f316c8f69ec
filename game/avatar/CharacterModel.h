// The dressing state of one role: saved outfit, outfit being tried, bones taken, face parts.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "game/avatar/CharacterModelDelegate.h"
#include "game/avatar/CharacterParse.h"
#include "game/avatar/ClothingMaterial.h"
#include "game/avatar/CustomizeOperation.h"
#include "game/avatar/FineryItem.h"
#include "game/protocol/messages/KessaHouseRecords.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Keeps what is needed to dress one role: two outfits as item maps keyed by int, the bones taken,
// the face parts and the material list. The outfit put on and the one being tried are separate
// maps, and hasHatOn() without an argument asks about the tried one. Observers register as plain
// pointers and are handed an outfit through dressChanged, with a flag for filling empty slots.
// Much of the state is given out by const reference, so a reader who holds on to one sees later
// changes too.
class CharacterModel : public engine::Ref {
public:
    using MaterialList = std::vector<engine::RefPtr<ClothingMaterial>>;
    using FaceTable = std::unordered_map<std::string, engine::RefPtr<ClothingMaterial>>;
    using BoneMap = std::unordered_map<std::string, engine::RefPtr<FineryItem>>;

    // Registers both armature exports and reads the head map.
    static CharacterModel* create();
    virtual bool init();

    int64_t getUserId() const { return userId_; }
    void setUserId(int64_t id) { userId_ = id; }
    int getGender() const { return gender_; }
    // Stored in 8 bits, so only -128 to 127 survive: 300 would read back as 44.
    void setGender(int gender) { gender_ = static_cast<int8_t>(gender); }
    const std::string& getRoleName() const { return roleName_; }
    void setRoleName(const std::string& name) { roleName_ = name; }
    const std::string& getKidFrontName() const { return kidFrontName_; }
    const std::string& getKidBackName() const { return kidBackName_; }
    const FaceTable& getFaceMaterials() const { return faceTable_; }
    // Copies the whole nested map on each call; getHeadMapRef below avoids that, but its reference
    // lives only as long as the model.
    CharacterParse::HeadMap getHeadMap() const { return headMap_; }
    const CharacterParse::HeadMap& getHeadMapRef() const { return headMap_; }
    // Returned by value, so a caller can walk the list while the model's own list changes; the
    // materials themselves are shared, not cloned.
    MaterialList getMaterialDownload() const { return materials_; }
    void initMaterials(const MaterialList& list);

    void addDelegate(CharacterModelDelegate* delegate);
    // An observer has to be removed before it is destroyed, because observers_ does nothing to
    // keep it alive.
    void removeDelegate(CharacterModelDelegate* delegate);

    CustomizeOperation::ChangeList tryMatetial(ClothingMaterial* material, bool notify);
    CustomizeOperation::ChangeList untryMaterial(ClothingMaterial* material, bool notify);
    void trySuit(const MaterialList& list, CharacterModelDelegate* delegate);
    void setDefaultMaterial();

    void initPuton();
    void refreshAllPuton();
    void saveTryMaterials();

    bool isClothChanged() const;
    bool isDressPuton(ClothingMaterial* material) const;
    bool hasHatOn() const { return hasHatOn(trySet_); }
    static bool hasHatOn(const FineryMap& items);

    // The material replaced under the same part key, or nullptr.
    engine::RefPtr<ClothingMaterial> addFaceMaterial(ClothingMaterial* material);
    bool isFaceOn(ClothingMaterial* material) const;

    // The outfit being shown, as role-record entries (defaults left out: they are never saved).
    std::vector<KessaHouse::Protocol_FineryItem> getAllTry() const;

    void tempTakeOffDress(CharacterModelDelegate* delegate);
    void restoreFromTempDress(CharacterModelDelegate* delegate);

    // A live reference: copy the map before calling anything that may change the outfit during a
    // loop over it.
    const FineryMap& getPutOnSet() const { return putOnSet_; }
    const FineryMap& getTrySet() const { return trySet_; }
    const BoneMap& getBoneMap() const { return boneMap_; }

    // The player's latest note, shown in the avatar's bubble ("" when none).
    const std::string& getKessaFeed() const { return kessaFeed_; }
    void setKessaFeed(const std::string& text) { kessaFeed_ = text; }

private:
    void notifyAll(const FineryMap& items, bool fillDefaults);
    void takeOffBones(FineryItem* item);

    int64_t userId_ = 0;
    int8_t gender_ = 0;
    std::string roleName_;
    std::string kidFrontName_;
    std::string kidBackName_;
    FaceTable faceTable_;
    CharacterParse::HeadMap headMap_;
    MaterialList materials_;
    // Both outfits are ordered maps, so a loop meets the items in ascending key order; boneMap_
    // and faceTable_ are unordered and give no order to rely on.
    FineryMap putOnSet_;
    FineryMap trySet_;
    BoneMap boneMap_;
    std::vector<CharacterModelDelegate*> observers_; // not retained
    std::string kessaFeed_;
};
