// Registered armature exports by name, with the atlases their displays come from.
#pragma once

#include "engine/armature/ArmatureData.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine::armature {

// An export registers under its file name up to the first "." ("a/KidFront.ExportJson" is
// "KidFront"). Registering loads the export once and the atlases it lists (those that exist);
// atlases named by the caller are loaded as well, so one export can have several. Removing an
// export drops its data, the frames of its atlases and their textures.
class ArmatureDataManager {
public:
    static ArmatureDataManager& getInstance();

    // The armature's name, or "" when the export cannot be read (logged).
    std::string addArmatureFileInfo(const std::string& exportFile);
    std::string addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                    const std::string& exportFile);
    void removeArmatureFileInfo(const std::string& exportFile);

    std::shared_ptr<const ArmatureData> getArmatureData(const std::string& name) const;
    bool hasArmatureData(const std::string& name) const { return entries_.count(name) != 0; }
    std::vector<std::string> getArmatureNames() const;

    static std::string armatureNameOf(const std::string& exportFile);

private:
    struct Entry {
        std::shared_ptr<const ArmatureData> data;
        std::vector<std::pair<std::string, std::string>> atlases; // (index, picture) as loaded
    };
    ArmatureDataManager() = default;
    void loadAtlas(Entry& entry, const std::string& plist, const std::string& image);

    std::map<std::string, Entry> entries_;
};

} // namespace engine::armature
