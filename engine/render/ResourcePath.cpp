// Resource names resolved for the caches.
#include "engine/render/ResourcePath.h"

#include "engine/platform/FileUtils.h"

#include <filesystem>

namespace engine {

std::string resolveResourcePath(const std::string& name)
{
    if (name.empty()) return name;
    std::string full = FileUtils::getInstance()->fullPathForFilename(name);
    if (full.empty()) return name;
    // One spelling per file, whatever the search path looked like ("./content/", "a/../b").
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(full, error);
    return error ? full : absolute.lexically_normal().string();
}

} // namespace engine
