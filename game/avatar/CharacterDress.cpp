// The dressing side of the avatar node: outfits and faces applied to the two armature views.
#include "game/avatar/Character.h"

#include "engine/armature/Skin.h"
#include "engine/platform/FileUtils.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/SpriteSheet.h"
#include "game/avatar/AvatarLog.h"
#include "game/avatar/DefaultDress.h"

#include <algorithm>
#include <set>

using engine::armature::Bone;

namespace {

bool contains(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// A null bone counts as showing nothing, so callers may pass a lookup result unchecked.
bool showsDisplay(Bone* bone)
{
    return bone && bone->getCurrentDisplayIndex() >= 0;
}

// Atlases loaded into the process-wide frame cache. Frames are named after their item, so one
// load serves every avatar wearing it; they stay cached (growth bounded by the catalogue),
// since dropping them would blank another avatar wearing the same item.
std::set<std::string>& loadedAtlases()
{
    static std::set<std::string> atlases;
    return atlases;
}

// Whether the item's frames are still in the frame cache (something may have emptied it).
bool framesCached(FineryItem* item)
{
    // The first sprite-frame display found stands for the whole atlas. An item with no such
    // display has no frames to lose, so it counts as cached.
    for (const auto& entry : item->getDisplays()) {
        if (entry.second.kind == engine::armature::DisplayData::Kind::SpriteFrame) {
            return engine::SpriteFrameCache::getInstance().hasSpriteFrame(entry.second.name);
        }
    }
    return true;
}

// An atlas already recorded as loaded counts as present without touching the file system;
// otherwise its index file must exist. The image file is not tested here.
bool atlasPresent(FineryItem* item)
{
    return loadedAtlases().count(item->getPlistPath()) != 0 ||
           engine::FileUtils::getInstance()->isFileExist(item->getPlistPath());
}

// Dressing puts defaults on by itself, so their changes are kept from the caller. If a chosen item
// 9 pushes off a default, the model reports the default taken off and 9 put on, and the list
// returned here holds only 9.
CustomizeOperation::ChangeList withoutDefaults(CustomizeOperation::ChangeList list)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const auto& change) { return DefaultDress::isDefaultId(change.itemId); }),
               list.end());
    return list;
}

} // namespace

// Forgets which atlases were loaded but leaves the frame cache itself alone. The next loadAtlas of
// an item then goes back to its files.
void Character::clearAtlasCache()
{
    loadedAtlases().clear();
}

// The front view is asked first, so a name that both views have gives the front bone, and the back
// view serves only names the front lacks. The result is null when neither has it.
Bone* Character::findBone(const std::string& name) const
{
    Bone* bone = frontView_ ? frontView_->getBone(name) : nullptr;
    if (!bone && backView_) bone = backView_->getBone(name);
    return bone;
}

// Collects the bones that dressChanged empties before each redraw. A name already in the list is
// not added again, so armatures may share bone names.
void Character::initBoneNameList(engine::armature::Armature* armature)
{
    for (const std::string& name : armature->getBoneNames()) {
        // The rfind test is a prefix match: "bone_head" is structural and left out, while "hair_0"
        // is kept as clothing.
        const bool structural = name == "animation_0" || name == "animation_1" || name.rfind("bone_", 0) == 0;
        // Face parts are drawn from the face table by changeExpressionFromEvent. Listing them as
        // clothing would wipe the face on every change of outfit.
        const bool face = name == "brow" || name == "eyes" || name == "nose" || name == "mouth";
        if (structural || face) continue;
        if (!contains(clothingBones_, name)) clothingBones_.push_back(name);
    }
}

void Character::loadAtlas(FineryItem* item)
{
    // Recorded before any return, so the list also names images that were already cached or whose
    // index is missing.
    loadedImages_.push_back(item->getPngPath());
    // The record alone is not enough: if the frame cache was emptied since, the atlas has to be
    // loaded again.
    if (loadedAtlases().count(item->getPlistPath()) != 0 && framesCached(item)) return;
    // atlasPresent takes a record as proof of presence, so a stale one must go first or a missing
    // file would pass the test below.
    loadedAtlases().erase(item->getPlistPath());
    if (!atlasPresent(item)) {
        avatar::logFaultOnce(item->getPlistPath(), "item " + std::to_string(item->getID()) + ": atlas index " +
                                                       item->getPlistPath() + " missing; its slot shows the default");
        return;
    }
    // Only a successful load is recorded, so a failed one is tried again at the next dressing.
    if (engine::addSpriteFramesWithFile(item->getPlistPath(), item->getPngPath())) {
        loadedAtlases().insert(item->getPlistPath());
    }
}

// Returns whether at least one bone received a display; fillDefaults treats false as an unusable
// default.
bool Character::showItem(FineryItem* item, bool hatOn, bool onlyEmptyBones)
{
    bool shown = false;
    for (const auto& [boneName, display] : item->getDisplays()) {
        // Hair comes in two shapes and one is drawn. Under a hat "hair_hat" and "bhair_1" are used
        // and "hair_0" and "bhair_0" skipped; without a hat it is the other way round.
        if (hatOn && (boneName == "hair_0" || boneName == "bhair_0")) continue;
        if (!hatOn && (boneName == "hair_hat" || boneName == "bhair_1")) continue;
        Bone* bone = findBone(boneName);
        if (!bone) {
            avatar::logFaultOnce("bone#" + std::to_string(item->getID()) + "#" + boneName,
                                 "item " + std::to_string(item->getID()) + ": no bone \"" + boneName +
                                     "\" in either view; skipped");
            continue;
        }
        // Set for defaults, which must not cover a bone where a chosen item is already drawn.
        if (onlyEmptyBones && showsDisplay(bone)) continue;
        // Clothing goes into display index 0, the one dressChanged removes; changeDisplay uses
        // index 1.
        bone->addDisplay(display, 0);
        bone->changeDisplayWithIndex(0, true);
        shown = true;
    }
    return shown;
}

// Redraws the whole outfit: loads the atlases, empties the clothing bones, draws the items, then
// fills bare slots. While takeOff_ is set the call does nothing, so tempTakeOffDress and
// restoreFromTempDress must change that flag on the right side of their model call.
void Character::dressChanged(const FineryMap& items, bool fillDefaults)
{
    if (takeOff_ || !frontView_) return;
    // A snapshot: putting on a default below changes the model's sets.
    const FineryMap shown = items;
    loadedImages_.clear();
    for (const auto& entry : shown) {
        if (entry.second) loadAtlas(entry.second);
    }
    // All clothing bones are emptied, not just those the new outfit uses; otherwise an item no
    // longer in the map would stay on screen.
    for (const std::string& name : clothingBones_) {
        Bone* bone = findBone(name);
        if (showsDisplay(bone)) bone->removeDisplay(0);
    }
    // The hat test looks at what is shown, so that hair shown alone (in the bath) is not drawn
    // flattened under a hat that is not there.
    const bool hatOn = CharacterModel::hasHatOn(shown);
    for (const auto& [id, item] : shown) {
        // An item whose atlas is missing stays worn, but its bones are left to the default.
        if (!item || !atlasPresent(item)) continue;
        showItem(item, hatOn, false);
    }
    if (fillDefaults) this->fillDefaults(shown, hatOn);
}

// Puts a default into each slot whose bones all exist in the front view and all show nothing. If a
// slot has two bones and one is drawn, the whole slot is left alone. Slots are tested in turn, so
// a default drawn for an earlier slot counts for the later ones.
void Character::fillDefaults(const FineryMap& shown, bool hatOn)
{
    const int gender = model_->getGender();
    for (const DefaultDress::Slot& slot : DefaultDress::slots()) {
        bool present = true;
        bool empty = true;
        for (const std::string& name : slot.bones) {
            Bone* bone = frontView_->getBone(name);
            present = present && bone != nullptr;
            empty = empty && !showsDisplay(bone);
        }
        if (!present || !empty) continue;
        // Gender 1 takes the female item; any other value takes the male one.
        const int id = gender == 1 ? slot.femaleId : slot.maleId;
        engine::RefPtr<ClothingMaterial> material = DefaultDress::createMaterial(id);
        engine::RefPtr<FineryItem> item = FineryItem::create(material.get());
        loadAtlas(item);
        // The order counts: showItem draws, so it runs only once the item is known to have
        // displays and an atlas.
        if (item->getDisplays().empty() || !atlasPresent(item) || !showItem(item, hatOn, true)) {
            avatar::logFaultOnce("default#" + std::to_string(id),
                                 "default item " + std::to_string(id) + " has no usable files; its slot stays empty");
            continue;
        }
        // The slot is empty on screen, but its bones may be held in the model by a worn item
        // whose atlas is missing: that item stays worn and the default is only drawn.
        const bool heldByWorn = std::any_of(slot.bones.begin(), slot.bones.end(), [&](const std::string& bone) {
            auto it = model_->getBoneMap().find(bone);
            // The same default left in the bone map by an earlier dressing does not count as a
            // holder, hence the ID comparison.
            return it != model_->getBoneMap().end() && it->second->getID() != id;
        });
        // Without notification, because this runs inside a redraw and notifying would start
        // another one. tryMatetial takes off whatever holds the bones, which is why a slot held by
        // a worn item is skipped.
        if (!heldByWorn) model_->tryMatetial(material.get(), false);
    }
}

// Drops tried items that were not saved: the model rebuilds its try set from the saved outfit and
// tells its observers. The face is then redrawn with the normal expression.
void Character::refreshDress()
{
    model_->refreshAllPuton();
    changeExpression("normal");
}

// Does nothing for a null bone. When the image is missing, the bone keeps the display it had.
void Character::showSkin(Bone* bone, const std::string& file)
{
    if (!bone) return;
    engine::armature::Skin* skin = engine::armature::Skin::create(file);
    if (!skin) {
        avatar::logFaultOnce(file, "face image " + file + " missing");
        return;
    }
    bone->addDisplay(skin, 0);
    bone->changeDisplayWithIndex(0, true);
}

void Character::changeExpression(const std::string& name)
{
    // Code that sets an expression forgets the last keyed one, so a motion keying the same
    // name again applies it.
    lastHeadEvent_.clear();
    changeExpressionFromEvent(name);
}

// Draws the parts listed for the expression, then the head shape. An unknown name leaves the parts
// and expression_ as they were but still redraws the head.
void Character::changeExpressionFromEvent(const std::string& name)
{
    const CharacterParse::HeadMap& head = model_->getHeadMapRef();
    const CharacterModel::FaceTable& faces = model_->getFaceMaterials();
    auto entry = head.find(name);
    if (entry != head.end()) {
        for (const auto& [boneName, image] : entry->second) {
            Bone* bone = findBone(boneName);
            // Bone names double as part keys: the bone "eyes" takes its image path from the "eyes"
            // entry of the face table, and the expression supplies the rest of the file name.
            auto face = faces.find(boneName);
            if (!bone || face == faces.end() || !face->second) continue;
            showSkin(bone, face->second->getImagePath() + image);
            // Reached only when a part has both a bone and a face item, so an expression that
            // matches nothing does not become the current one.
            expression_ = name;
        }
    }
    auto faceEntry = head.find("face");
    auto shape = faces.find("face");
    if (faceEntry == head.end() || shape == faces.end() || !shape->second || !frontView_) return;
    auto image = faceEntry->second.find("bone_head");
    const std::string file = image == faceEntry->second.end() ? std::string() : image->second;
    Bone* headBone = frontView_->getBone("bone_head");
    if (headBone) showSkin(headBone, shape->second->getImagePath() + file);
}

// Returns the item that held the same part before, or null if there was none. The model is updated
// first because the redraw through changeExpression reads its face table.
engine::RefPtr<ClothingMaterial> Character::changeFace(ClothingMaterial* material)
{
    if (!material) return nullptr;
    engine::RefPtr<ClothingMaterial> replaced = model_->addFaceMaterial(material);
    if (material->getDescription() != "face") {
        changeExpression("normal");
        return replaced;
    }
    const CharacterParse::HeadMap& head = model_->getHeadMapRef();
    auto faceEntry = head.find("face");
    if (faceEntry == head.end()) return replaced;
    // A new face shape goes on each bone listed under "face", in whichever view has it, whereas an
    // expression change redraws "bone_head" in the front view alone.
    for (const auto& [boneName, image] : faceEntry->second) {
        showSkin(findBone(boneName), material->getImagePath() + image);
    }
    return replaced;
}

CustomizeOperation::ChangeList Character::tryDress(ClothingMaterial* material, bool notify)
{
    return withoutDefaults(model_->tryMatetial(material, notify));
}

CustomizeOperation::ChangeList Character::unTryDress(ClothingMaterial* material, bool notify)
{
    return withoutDefaults(model_->untryMaterial(material, notify));
}

// Passing this avatar as the delegate redraws it alone; other observers of the same model are not
// told.
void Character::trySuit(const CharacterModel::MaterialList& list)
{
    model_->trySuit(list, this);
}

std::vector<KessaHouse::Protocol_FineryItem> Character::getAllTry() const
{
    return model_->getAllTry();
}

void Character::saveAllTry() { model_->saveTryMaterials(); }
bool Character::isClothChanged() const { return model_->isClothChanged(); }
bool Character::isDressPuton(ClothingMaterial* material) const { return model_->isDressPuton(material); }
bool Character::isFaceOn(ClothingMaterial* material) const { return model_->isFaceOn(material); }
int Character::getGender() const { return model_->getGender(); }

void Character::tempTakeOffDress()
{
    model_->tempTakeOffDress(this);
    // Set after the call, since dressChanged returns at once while the flag is up. From here on
    // model notifications leave the undressed look alone.
    takeOff_ = true;
}

void Character::restoreFromTempDress()
{
    // Cleared before the call, or the redraw it asks for would be ignored.
    takeOff_ = false;
    model_->restoreFromTempDress(this);
}

// Uses display index 1 of a front view bone, so the clothing display at index 0 is not replaced.
void Character::changeDisplay(const std::string& boneName, const engine::armature::DisplayData& display)
{
    Bone* bone = frontView_ ? frontView_->getBone(boneName) : nullptr;
    if (!bone) return;
    bone->addDisplay(display, 1);
    bone->changeDisplayWithIndex(1, true);
}
