// Downloaded packages on disk: unpacking archives, deleting entries, clearing interrupted unpacks.
#include "game/catalogue/ResTable.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "game/catalogue/FileTool.h"
#include "game/catalogue/PackageUnpacker.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A list's directory also holds the player's local copy of the list: never removed whole.
bool isReservedName(const std::string& name)
{
    return name == "category" || name == "material" || name == "decoration" || name == "face" ||
           name == "cloth";
}

// The package limits, each a setting with the default of PackageLimits.
PackageLimits packageLimitsFromSettings()
{
    PackageLimits limits;
    auto* settings = engine::UserDefault::getInstance();
    const std::pair<const char*, uint64_t*> keys[] = {{"package_max_entries", &limits.maxEntries},
                                                       {"package_max_entry_bytes", &limits.maxEntryBytes},
                                                       {"package_max_total_bytes", &limits.maxTotalBytes}};
    for (const auto& [key, value] : keys) {
        const int configured = settings->getIntegerForKey(key, 0);
        if (configured > 0) *value = uint64_t(configured);
    }
    return limits;
}

// A new package directory appears whole, by one rename. An existing one (a list's directory,
// which also holds the local copy) takes the new files one by one.
bool moveIntoPlace(const std::string& staging, const std::string& target)
{
    auto* files = engine::FileUtils::getInstance();
    if (!files->isDirectoryExist(target)) return files->renameFile(staging, target);
    DIR* listing = ::opendir(staging.c_str());
    if (!listing) return false;
    bool ok = true;
    while (dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!files->renameFile(staging + "/" + name, target + "/" + name)) ok = false;
    }
    ::closedir(listing);
    return ok;
}

} // namespace

int ResTable::unzipPackageData(const std::vector<char>& data, const std::string& name)
{
    auto* files = engine::FileUtils::getInstance();
    const std::string target = getPackageDirectory(name, false);
    if (target.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return 1;

    // Everything goes to a sibling directory first: a package directory that exists is
    // complete, even when the process dies in the middle of an unpack.
    const std::string staging = target + kUnpackingSuffix;
    files->removeDirectory(staging);
    if (!unpackPackage(data.data(), data.size(), staging, name + ".zip", packageLimitsFromSettings())) return 1;
    const int status = moveIntoPlace(staging, target) ? 0 : 1;
    files->removeDirectory(staging);
    return status;
}

void ResTable::removeUnfinishedPackages()
{
    const std::string dir = getDownloadDirectory();
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return;
    std::vector<std::string> leftovers;
    while (dirent* entry = ::readdir(listing)) {
        std::string name = entry->d_name;
        if (endsWith(name, kUnpackingSuffix) || endsWith(name, kRemovingSuffix)) leftovers.push_back(dir + "/" + name);
    }
    ::closedir(listing);
    for (const std::string& path : leftovers) {
        engine::log("ResTable: removing unfinished package %s", path.c_str());
        engine::FileUtils::getInstance()->removeDirectory(path);
    }
    // Interrupted writes of the lists, thumbnails and cached pictures.
    engine::FileUtils::getInstance()->removeTemporaryFiles(dir, true);
}

bool ResTable::removePackageDirectory(const std::string& name)
{
    auto* files = engine::FileUtils::getInstance();
    const std::string dir = getPackageDirectory(name, false);
    const std::string removing = dir + kRemovingSuffix;
    // An earlier removal that did not get to the end.
    if (files->isDirectoryExist(removing)) FileTool::removeDirectory(removing);
    // One rename takes the whole package out of sight: a kill during the removal that follows
    // leaves a leftover that init() clears, never a half package taken as downloaded.
    if (!files->renameFile(dir, removing)) return FileTool::removeDirectory(dir);
    return FileTool::removeDirectory(removing);
}

bool ResTable::deleteResource(const std::string& name, const std::string& url)
{
    if (isReservedName(name) || name.empty()) return false;
    if (url.size() < 5 || endsWith(url, ".zip")) return removePackageDirectory(name);
    if (endsWith(url, ".png")) {
        const std::string thumb = getThumbPath(name);
        engine::FileUtils::getInstance()->removeFile(thumb);
        return !engine::FileUtils::getInstance()->isFileExist(thumb);
    }
    return false;
}

bool ResTable::deleteResource(int id, const std::string& url)
{
    return deleteResource(std::to_string(id), url);
}
