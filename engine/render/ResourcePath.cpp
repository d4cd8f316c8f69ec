// Resource names resolved for the caches.
#include "engine/render/ResourcePath.h"

#include "engine/platform/FileUtils.h"

#include <filesystem>

namespace engine {

namespace {

// One spelling per file, whatever the search path looked like ("./content/", "a/../b").
std::string normalised(const std::string& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

} // namespace

std::string resolveResourcePath(const std::string& name)
{
    if (name.empty()) return name;
    std::string full = FileUtils::getInstance()->fullPathForFilename(name);
    if (full.empty()) return name;
    return normalised(full);
}

std::vector<std::string> resourcePathCandidates(const std::string& name)
{
    if (name.empty()) return {};
    if (FileUtils::isAbsolutePath(name)) return {normalised(name)};
    const FileUtils* files = FileUtils::getInstance();
    // The same order as the lookup, with the working directory when there is no search path.
    std::vector<std::string> paths = files->getSearchPaths();
    if (paths.empty()) paths.push_back("");
    std::vector<std::string> candidates;
    for (const std::string& path : paths) {
        for (const std::string& resolution : files->getSearchResolutionsOrder()) {
            candidates.push_back(normalised(path + resolution + name));
        }
        candidates.push_back(normalised(path + name));
    }
    return candidates;
}

} // namespace engine
