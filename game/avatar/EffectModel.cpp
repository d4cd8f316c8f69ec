// The table of marker effects.
#include "game/avatar/EffectModel.h"

#include "engine/armature/ArmatureDataManager.h"

// Maps each marker name to its three armature files and loads them on demand.
EffectModel::EffectModel()
{
    effects_["PointClick"] = {"PointClick0.png", "PointClick0.plist", "PointClick.ExportJson"};
    effects_["MarkClick"] = {"MarkClick0.png", "MarkClick0.plist", "MarkClick.ExportJson"};
}

EffectModel* EffectModel::getInstance()
{
    static EffectModel model;
    return &model;
}

bool EffectModel::readyModel(const std::string& name)
{
    auto it = effects_.find(name);
    if (it == effects_.end()) return false;
    auto& manager = engine::armature::ArmatureDataManager::getInstance();
    // Already registered data is reused, so the files are loaded once.
    if (manager.hasArmatureData(name)) return true;
    const Files& files = it->second;
    // Success requires the loader to return this same name, the one Effect passes to init().
    return manager.addArmatureFileInfo(files.image, files.index, files.exportFile) == name;
}
