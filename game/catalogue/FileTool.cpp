// Directory creation under the writable path and the host's file services.
#include "game/catalogue/FileTool.h"

#include "engine/platform/FileUtils.h"
#include "host/HostServices.h"

#include <dirent.h>
#include <sys/stat.h>

std::vector<std::string> FileTool::getResourceDir()
{
    host::HostServices* services = host::services();
    return services ? services->getAssetsResourceDir() : std::vector<std::string>();
}

bool FileTool::mkDir(const std::string& path)
{
    if (DIR* dir = ::opendir(path.c_str())) {
        ::closedir(dir);
    } else if (::mkdir(path.c_str(), kDirectoryMode) != 0) {
        return false;
    }
    ::chmod(path.c_str(), kDirectoryMode);
    return true;
}

bool FileTool::makeDirectory(const std::string& path)
{
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    std::string rest = path.compare(0, writable.size(), writable) == 0 ? path.substr(writable.size()) : path;
    for (size_t i = rest.find('/'); i != std::string::npos; i = rest.find('/', i + 1)) {
        if (i == 0) continue; // nothing to make before a leading slash
        if (!mkDir(writable + rest.substr(0, i))) return false;
    }
    return mkDir(writable + rest);
}

bool FileTool::removeDirectory(const std::string& path)
{
    // The desktop host refuses anything outside the writable directory; without a host
    // (tools, tests) the engine removes the tree without following links.
    if (host::HostServices* services = host::services()) return services->removeDir(path);
    return engine::FileUtils::getInstance()->removeDirectory(path);
}
