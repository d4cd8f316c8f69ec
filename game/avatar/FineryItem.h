// One worn clothing item with the display record it puts on each of its bones.
#pragma once

#include "engine/armature/ArmatureData.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "game/avatar/ClothingMaterial.h"

#include <string>
#include <utility>
#include <vector>

class FineryItem : public engine::Ref {
public:
    // Bone name and its display, in the order of the display file's "keys": every dressing
    // pass visits an item's bones in that order, so change lists are reproducible.
    using Displays = std::vector<std::pair<std::string, engine::armature::DisplayData>>;

    // Reads the material's display file; a missing or broken file gives no displays.
    static FineryItem* create(ClothingMaterial* material);
    // A copy sharing the material and the display records.
    static FineryItem* create(FineryItem* source);
    // Display files are read once per process; this forgets them (the content root changed).
    static void clearDisplayCache();

    int getID() const { return id_; }
    int getLocalID() const { return localId_; }
    int getCategory() const { return categoryId_; }
    ClothingMaterial* getMaterial() const { return material_.get(); }
    const std::string& getPlistPath() const { return plistPath_; }
    const std::string& getPngPath() const { return pngPath_; }
    const Displays& getDisplays() const { return displays_; }
    const engine::armature::DisplayData* getDisplay(const std::string& bone) const;
    bool hasDisplay(const std::string& bone) const { return getDisplay(bone) != nullptr; }
    std::vector<std::string> getBones() const;

private:
    engine::RefPtr<ClothingMaterial> material_;
    std::string plistPath_;
    std::string pngPath_;
    int id_ = 0;
    int localId_ = 0;
    int categoryId_ = 0;
    Displays displays_;
};
