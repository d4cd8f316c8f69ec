// Where the resource table keeps lists, packages, thumbnails and cached pictures.
#include "game/catalogue/FileTool.h"
#include "game/catalogue/MD5.h"
#include "game/catalogue/ResTable.h"

#include "engine/platform/FileUtils.h"

#include <map>

namespace {

// The file of list `name` ("category", "material") at `location`, remembered in `cache`.
std::string listPath(const std::string& name, std::map<int, std::string>& cache, ResLocation location)
{
    // The cache is keyed by location alone, so each list name needs a map of its own; with a
    // shared one, "material" would get the path stored for "category".
    auto it = cache.find(location);
    if (it != cache.end()) return it->second;
    std::string path;
    switch (location) {
    case ResLocationPackage:
        path = engine::FileUtils::getInstance()->fullPathForFilename(name + ".json");
        break;
    case ResLocationLocal:
        // Asking for the local or fresh path also creates the list's directory, so the caller can
        // write there straight away.
        path = ResTable::getPackageDirectory(name, true) + "/" + name + "_local.json";
        break;
    case ResLocationFresh:
        path = ResTable::getPackageDirectory(name, true) + "/" + name + ".json";
        break;
    }
    // The packaged list may be installed later (search paths set after a first ask).
    if (!path.empty()) cache[location] = path;
    return path;
}

} // namespace

std::string ResTable::getDownloadDirectory()
{
    // "Download" is appended without a separator, so the writable path has to end with one.
    std::string dir = engine::FileUtils::getInstance()->getWritablePath() + "Download";
    if (!engine::FileUtils::getInstance()->isDirectoryExist(dir)) FileTool::makeDirectory(dir);
    return dir;
}

std::string ResTable::getPackageDirectory(const std::string& name, bool create)
{
    // An empty name must not yield the download directory itself, which a caller could then delete
    // or fill as if it were a package.
    if (name.empty()) return {};
    std::string dir = getDownloadDirectory() + "/" + name;
    if (create) FileTool::makeDirectory(dir);
    return dir;
}

std::string ResTable::getPackageDirectory(int id, bool create)
{
    return getPackageDirectory(std::to_string(id), create);
}

std::string ResTable::getThumbPath(const std::string& name)
{
    if (name.empty()) return {};
    // The thumbnail lies beside the package directory, not in it: Download/12.png next to
    // Download/12.
    return getDownloadDirectory() + "/" + name + ".png";
}

std::string ResTable::getThumbPath(int id)
{
    return getThumbPath(std::to_string(id));
}

std::string ResTable::getCongfigPath(const std::string& name)
{
    // Without this test an empty name would produce "/.json", a path at the file system root.
    if (name.empty()) return {};
    return getPackageDirectory(name, false) + "/" + name + ".json";
}

std::string ResTable::getCongfigPath(int id)
{
    return getCongfigPath(std::to_string(id));
}

std::string ResTable::getFilePath(const std::string& url)
{
    std::string cache = getDownloadDirectory() + "/Cache";
    if (!engine::FileUtils::getInstance()->isDirectoryExist(cache)) FileTool::makeDirectory(cache);
    // Hashing turns a URL with slashes and query characters into one flat file name, the same for
    // the same URL. The cache directory is created here, the file is not.
    return cache + "/" + md5(url);
}

bool ResTable::doesFileExist(const std::string& path)
{
    return engine::FileUtils::getInstance()->isFileExist(path);
}

std::string ResTable::getCategoryPath(ResLocation location)
{
    // Uses a map separate from that of getMaterialPath, as listPath requires.
    return listPath("category", categoryPaths_, location);
}

std::string ResTable::getMaterialPath(ResLocation location)
{
    return listPath("material", materialPaths_, location);
}
