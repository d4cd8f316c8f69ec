// Dressing rules of an avatar model: items exclusive by bone, the saved and the tried outfit.
#include "game/avatar/CharacterModel.h"

#include "engine/armature/ArmatureDataManager.h"
#include "game/avatar/DefaultDress.h"

#include <algorithm>

namespace {

struct ArmatureFiles {
    const char* image;
    const char* index;
    const char* exportFile;
};
constexpr ArmatureFiles kFront{"KidFront0.png", "KidFront0.plist", "KidFront.ExportJson"};
constexpr ArmatureFiles kBack{"KidBack0.png", "KidBack0.plist", "KidBack.ExportJson"};

// Each new model asks for both armatures, so one already registered is reused by name and its
// files are not added again.
std::string registerArmature(const ArmatureFiles& files)
{
    auto& manager = engine::armature::ArmatureDataManager::getInstance();
    const std::string name = engine::armature::ArmatureDataManager::armatureNameOf(files.exportFile);
    if (!name.empty() && manager.hasArmatureData(name)) return name;
    return manager.addArmatureFileInfo(files.image, files.index, files.exportFile);
}

} // namespace

// The model comes back autoreleased: a caller that wants to keep it must hold a reference.
CharacterModel* CharacterModel::create()
{
    auto* model = new CharacterModel();
    model->init();
    model->autorelease();
    return model;
}

bool CharacterModel::init()
{
    kidFrontName_ = registerArmature(kFront);
    kidBackName_ = registerArmature(kBack);
    faceTable_.clear();
    putOnSet_.clear();
    trySet_.clear();
    boneMap_.clear();
    headMap_ = CharacterParse::loadFace();
    return true;
}

// Adds to the queue without clearing it, skipping nulls. Nothing is worn until initPuton works
// through the queue.
void CharacterModel::initMaterials(const MaterialList& list)
{
    for (const auto& material : list) {
        if (material) materials_.push_back(material);
    }
}

// Observers are plain pointers the model does not own, so one must be removed before it is
// destroyed. One added twice is told twice; removeDelegate drops all its entries.
void CharacterModel::addDelegate(CharacterModelDelegate* delegate)
{
    if (delegate) observers_.push_back(delegate);
}

void CharacterModel::removeDelegate(CharacterModelDelegate* delegate)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), delegate), observers_.end());
}

void CharacterModel::notifyAll(const FineryMap& items, bool fillDefaults)
{
    // An observer may add or remove observers (or itself) while it is told: walk a copy, and
    // skip one that has been removed meanwhile. The map is a snapshot for the same reason.
    const std::vector<CharacterModelDelegate*> observers = observers_;
    const FineryMap snapshot = items;
    for (CharacterModelDelegate* observer : observers) {
        if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) continue;
        observer->dressChanged(snapshot, fillDefaults);
    }
}

// Frees a bone only while it is still held by this item, so a bone another item has taken over
// stays with that one. IDs are compared because the sets hold separate copies of an item.
void CharacterModel::takeOffBones(FineryItem* item)
{
    for (const std::string& bone : item->getBones()) {
        auto it = boneMap_.find(bone);
        if (it != boneMap_.end() && it->second->getID() == item->getID()) boneMap_.erase(it);
    }
}

// Puts an item on and takes off whole items that share a bone with it. Say item 5 holds two bones
// and item 9 needs the second: 5 goes, its first bone becomes free as well, and the result is 5
// taken off, then 9 put on. The freed bone can get a default at the next redraw.
CustomizeOperation::ChangeList CharacterModel::tryMatetial(ClothingMaterial* material, bool notify)
{
    CustomizeOperation::ChangeList changes;
    if (!material) return changes;
    engine::RefPtr<FineryItem> item = FineryItem::create(material);
    for (const std::string& bone : item->getBones()) {
        auto it = boneMap_.find(bone);
        if (it == boneMap_.end()) continue;
        // Holds a reference because the map entries that keep the item alive are erased below
        // while its ID is still needed.
        engine::RefPtr<FineryItem> worn = it->second;
        auto tried = trySet_.find(worn->getID());
        if (tried != trySet_.end()) {
            takeOffBones(tried->second);
            // Erased by name, not through the iterator, which takeOffBones may already have made
            // invalid. Erasing a missing name does nothing.
            boneMap_.erase(bone);
            changes.push_back({worn->getID(), CustomizeOperation::ClothChangeEntity::kTakenOff});
            trySet_.erase(tried);
        } else {
            boneMap_.erase(it);
        }
    }
    // Trying on an item that is already worn first takes it off, so its ID is reported twice, off
    // and then on.
    trySet_[material->getId()] = item;
    for (const std::string& bone : item->getBones()) {
        // An empty name is not a bone; mapping it would make unrelated items push each other off.
        if (!bone.empty()) boneMap_[bone] = item;
    }
    changes.push_back({material->getId(), CustomizeOperation::ClothChangeEntity::kPutOn});
    if (notify) notifyAll(trySet_, true);
    return changes;
}

// For an item that is not tried on, the list is empty and no observer is told.
CustomizeOperation::ChangeList CharacterModel::untryMaterial(ClothingMaterial* material, bool notify)
{
    CustomizeOperation::ChangeList changes;
    if (!material) return changes;
    auto it = trySet_.find(material->getId());
    if (it == trySet_.end()) return changes;
    // Must come before the erase below, which drops the set's reference to the item being read
    // here.
    takeOffBones(it->second);
    trySet_.erase(it);
    changes.push_back({material->getId(), CustomizeOperation::ClothChangeEntity::kTakenOff});
    if (notify) notifyAll(trySet_, true);
    return changes;
}

// Starts from nothing, so the suit replaces the tried outfit instead of adding to it. Where two
// items of the list share a bone, the later one stays.
void CharacterModel::trySuit(const MaterialList& list, CharacterModelDelegate* delegate)
{
    setDefaultMaterial();
    for (const auto& material : list) tryMatetial(material, false);
    // The delegate gets a copy, because filling in defaults changes the try set during the call.
    if (delegate) delegate->dressChanged(FineryMap(trySet_), true);
}

// The two are emptied together since the bone map must name only items of the try set. The saved
// outfit is untouched, and defaults come in later, when an avatar is drawn.
void CharacterModel::setDefaultMaterial()
{
    trySet_.clear();
    boneMap_.clear();
}

void CharacterModel::initPuton()
{
    // A model that already has an outfit (the closet's, a snapshot's) keeps it; a second
    // avatar made on it is dressed by the refresh below all the same.
    if (putOnSet_.empty()) {
        // Replays the queue through tryMatetial and mirrors each change in the saved outfit. With
        // 5 and then 9 on a shared bone, 5 is saved first, then erased when 9 pushes it off.
        for (const auto& material : materials_) {
            for (const auto& change : tryMatetial(material, false)) {
                if (change.operation == CustomizeOperation::ClothChangeEntity::kTakenOff) {
                    putOnSet_.erase(change.itemId);
                    continue;
                }
                engine::RefPtr<FineryItem> fresh = FineryItem::create(material.get());
                // An item without displays is not saved, so the refresh below also drops it from
                // the try set.
                if (!fresh->getDisplays().empty()) putOnSet_[change.itemId] = fresh;
            }
        }
    }
    refreshAllPuton();
}

// Makes the try set equal to the saved outfit, losing unsaved changes. The copies keep the two
// sets from sharing item objects.
void CharacterModel::refreshAllPuton()
{
    setDefaultMaterial();
    for (const auto& [id, item] : putOnSet_) {
        engine::RefPtr<FineryItem> copy = FineryItem::create(item.get());
        trySet_[id] = copy;
        for (const std::string& bone : copy->getBones()) {
            if (!bone.empty()) boneMap_[bone] = copy;
        }
    }
    // Told last: observers add defaults to the try set while they draw, and an earlier call would
    // have those wiped by the rebuild.
    notifyAll(putOnSet_, true);
}

// Copies the whole try set, including any default IDs in it; isClothChanged filters those out on
// both sides.
void CharacterModel::saveTryMaterials()
{
    putOnSet_.clear();
    for (const auto& [id, item] : trySet_) putOnSet_[id] = FineryItem::create(item.get());
}

bool CharacterModel::isClothChanged() const
{
    // Defaults are added by dressing to the try set only and are never saved, so they take
    // no part in the comparison.
    std::vector<int> tried, saved;
    for (const auto& entry : trySet_) {
        if (!DefaultDress::isDefaultId(entry.first)) tried.push_back(entry.first);
    }
    for (const auto& entry : putOnSet_) {
        if (!DefaultDress::isDefaultId(entry.first)) saved.push_back(entry.first);
    }
    // Only IDs count. Tried 5 and 9 against a saved 5 is a change; 5 plus a default against 5 is
    // not.
    return tried != saved;
}

// Looks at the try set, so an item tried but not saved counts as on.
bool CharacterModel::isDressPuton(ClothingMaterial* material) const
{
    return material && trySet_.count(material->getId()) != 0;
}

bool CharacterModel::hasHatOn(const FineryMap& items)
{
    for (const auto& entry : items) {
        for (const std::string& bone : DefaultDress::hatBones()) {
            if (entry.second && entry.second->hasDisplay(bone)) return true;
        }
    }
    return false;
}

// A part seen for the first time gets an empty slot, so null is returned for it. The old item is
// copied out before the slot is overwritten, which keeps it alive for the caller.
engine::RefPtr<ClothingMaterial> CharacterModel::addFaceMaterial(ClothingMaterial* material)
{
    if (!material) return nullptr;
    engine::RefPtr<ClothingMaterial>& slot = faceTable_[material->getDescription()];
    engine::RefPtr<ClothingMaterial> replaced = slot;
    slot = material;
    return replaced;
}

bool CharacterModel::isFaceOn(ClothingMaterial* material) const
{
    if (!material) return false;
    auto it = faceTable_.find(material->getDescription());
    return it != faceTable_.end() && it->second && it->second->getId() == material->getId();
}

std::vector<KessaHouse::Protocol_FineryItem> CharacterModel::getAllTry() const
{
    std::vector<KessaHouse::Protocol_FineryItem> list;
    for (const auto& entry : trySet_) {
        // Defaults were put on by dressing, not chosen, so they are not listed.
        if (DefaultDress::isDefaultId(entry.first)) continue;
        KessaHouse::Protocol_FineryItem item;
        item.reserved0 = 0;
        item.itemId = entry.first;
        item.reserved2 = 0;
        list.push_back(item);
    }
    return list;
}

// Shows the avatar with hair alone. Neither the saved nor the tried outfit changes, and passing
// false keeps defaults from covering the body again.
void CharacterModel::tempTakeOffDress(CharacterModelDelegate* delegate)
{
    FineryMap hairOnly;
    for (const auto& [id, item] : putOnSet_) {
        // The capture with an initializer is needed because C++17 lambdas cannot capture a
        // structured binding directly.
        const bool hair = std::any_of(DefaultDress::hairBones().begin(), DefaultDress::hairBones().end(),
                                      [&item = item](const std::string& bone) { return item->hasDisplay(bone); });
        if (hair) {
            hairOnly[id] = item;
            break;
        }
    }
    // A player who never chose hair wears the default one, which is not in the saved outfit.
    if (hairOnly.empty()) {
        const int id = DefaultDress::hairFor(gender_);
        engine::RefPtr<FineryItem> hair = FineryItem::create(DefaultDress::createMaterial(id));
        if (!hair->getDisplays().empty()) hairOnly[id] = hair;
    }
    if (delegate) delegate->dressChanged(hairOnly, false);
}

// Draws the saved outfit with defaults filled in, whatever the try set holds.
void CharacterModel::restoreFromTempDress(CharacterModelDelegate* delegate)
{
    if (delegate) delegate->dressChanged(FineryMap(putOnSet_), true);
}
