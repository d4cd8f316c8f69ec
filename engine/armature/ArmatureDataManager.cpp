// Registration and removal of armature exports and their atlases.
#include "engine/armature/ArmatureDataManager.h"

#include "engine/base/Log.h"
#include "engine/formats/FormatError.h"
#include "engine/formats/JsonRead.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/SpriteSheet.h"

#include "engine/base/RefPtr.h"

#include <algorithm>

namespace engine::armature {

namespace {
// Keeps the trailing slash so a relative name can be appended directly: "a/b/c" gives "a/b/". A
// path without a slash gives "".
std::string folderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace

ArmatureDataManager& ArmatureDataManager::getInstance()
{
    static ArmatureDataManager instance;
    return instance;
}

// The folder is cut off first, so dots in folder names do not matter: "v1.2/Kid.json" gives "Kid".
std::string ArmatureDataManager::armatureNameOf(const std::string& exportFile)
{
    size_t slash = exportFile.find_last_of('/');
    std::string base = slash == std::string::npos ? exportFile : exportFile.substr(slash + 1);
    return base.substr(0, base.find('.'));
}

// An atlas counts as loaded only for the same index and picture pair. Just the successful loads
// are recorded, so a failed one can be tried again and removal works from what this entry loaded.
void ArmatureDataManager::loadAtlas(Entry& entry, const std::string& plist, const std::string& image)
{
    std::pair<std::string, std::string> atlas{plist, image};
    if (std::find(entry.atlases.begin(), entry.atlases.end(), atlas) != entry.atlases.end()) return;
    bool ok = image.empty() ? addSpriteFramesWithFile(plist) : addSpriteFramesWithFile(plist, image);
    if (ok) entry.atlases.push_back(atlas);
}

std::string ArmatureDataManager::addArmatureFileInfo(const std::string& exportFile)
{
    std::string name = armatureNameOf(exportFile);
    // The key is the bare name: once "x/Kid.json" is registered, "y/Kid.json" returns "Kid"
    // without being read. Loading a changed export needs a removal first.
    if (entries_.count(name)) return name;
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(exportFile);
    if (full.empty()) {
        log("armature: \"%s\" not found", exportFile.c_str());
        return {};
    }
    Entry entry;
    try {
        auto data = std::make_shared<ArmatureData>(parseArmatureExport(json::readFileText(full, "armature")));
        // The name from the file path replaces the one inside the export, so the data and its map
        // key agree. This must happen before the pointer becomes one to const data.
        data->name = name;
        entry.data = std::move(data);
    } catch (const FormatError& error) {
        log("armature: \"%s\": %s", exportFile.c_str(), error.what());
        return {};
    }
    // Atlas paths are relative to the export, so they are built on its resolved location, not on
    // the path the caller gave.
    std::string folder = folderOf(full);
    for (const AtlasFiles& atlas : entry.data->atlases) {
        std::string plist = folder + atlas.index;
        if (!files->isFileExist(plist)) continue;
        loadAtlas(entry, plist, atlas.image.empty() ? std::string() : folder + atlas.image);
    }
    // Stored only once the export has been decoded, so a failed read leaves no entry behind.
    entries_[name] = std::move(entry);
    return name;
}

std::string ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                                     const std::string& exportFile)
{
    // For an export that is already registered this only yields the name, and the call then adds
    // one more atlas to it.
    std::string name = addArmatureFileInfo(exportFile);
    if (name.empty()) return name;
    std::string image = FileUtils::getInstance()->fullPathForFilename(imagePath);
    std::string plist = FileUtils::getInstance()->fullPathForFilename(plistPath);
    if (plist.empty()) {
        log("armature: atlas index \"%s\" not found", plistPath.c_str());
        return name;
    }
    // The entry exists here, because a non-empty name was either found or just stored. A picture
    // that cannot be resolved is passed on under the caller's path.
    loadAtlas(entries_[name], plist, image.empty() ? imagePath : image);
    return name;
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& exportFile)
{
    auto it = entries_.find(armatureNameOf(exportFile));
    if (it == entries_.end()) return;
    for (const auto& atlas : it->second.atlases) {
        // The texture the atlas frames were cut from, whatever key it was loaded under.
        RefPtr<Texture> texture;
        // The texture is reached through a frame, so this lookup must come before the frames are
        // removed. The first frame still cached is enough, and the RefPtr holds the texture until
        // it has been removed from its cache.
        for (const std::string& frame : spriteFrameNamesOfFile(atlas.first))
            if (SpriteFrame* f = SpriteFrameCache::getInstance().getSpriteFrameByName(frame)) {
                texture = f->getTexture();
                break;
            }
        removeSpriteFramesFromFile(atlas.first);
        if (texture) TextureCache::getInstance().removeTexture(texture);
    }
    // Anyone still holding the shared pointer from getArmatureData keeps the data alive after
    // this.
    entries_.erase(it);
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::getArmatureData(const std::string& name) const
{
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.data;
}

// Names come out sorted, in the map's key order.
std::vector<std::string> ArmatureDataManager::getArmatureNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, entry] : entries_) names.push_back(name);
    return names;
}

} // namespace engine::armature
