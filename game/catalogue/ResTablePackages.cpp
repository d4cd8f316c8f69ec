// Downloaded packages on disk: unpacking archives, deleting entries, clearing interrupted unpacks.
#include "game/catalogue/ResTable.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/catalogue/FileTool.h"

#include <minizip/unzip.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isReservedName(const std::string& name)
{
    return name == "category" || name == "decoration" || name == "face" || name == "cloth";
}

// The archive's entry name without its directories; empty for a directory entry.
std::string flattenedName(const std::string& entry)
{
    size_t cut = entry.find_last_of("/\\");
    return cut == std::string::npos ? entry : entry.substr(cut + 1);
}

// Writes the current entry of `archive` to `path` in 8 KB chunks.
bool extractCurrentEntry(unzFile archive, const std::string& path)
{
    if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
    // The unpack directory is new and ours, so a name that exists there came from this
    // archive: replace it, but never through a link.
    ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    char buffer[8192];
    while (ok) {
        int read = unzReadCurrentFile(archive, buffer, sizeof buffer);
        if (read < 0) ok = false;
        if (read <= 0) break;
        for (int done = 0; ok && done < read;) {
            ssize_t written = ::write(fd, buffer + done, size_t(read - done));
            if (written <= 0) ok = false;
            else done += int(written);
        }
    }
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (unzCloseCurrentFile(archive) != UNZ_OK) ok = false;
    return ok;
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
    if (!FileTool::makeDirectory(staging)) return 1;

    const std::string archiveName = name + ".zip";
    const std::string archivePath = staging + "/" + archiveName;
    if (!files->writeDataToFile(data.data(), data.size(), archivePath)) {
        files->removeDirectory(staging);
        return 1;
    }

    unzFile archive = unzOpen64(archivePath.c_str());
    if (!archive) {
        files->removeDirectory(staging);
        return 1;
    }
    int status = 0;
    unz_global_info64 info;
    if (unzGetGlobalInfo64(archive, &info) != UNZ_OK) status = 1;
    for (ZPOS64_T i = 0; status == 0 && i < info.number_entry; ++i) {
        char entryName[1024];
        unz_file_info64 entry;
        if (unzGetCurrentFileInfo64(archive, &entry, entryName, sizeof entryName, nullptr, 0, nullptr, 0) != UNZ_OK) {
            status = 1;
            break;
        }
        const std::string fileName = flattenedName(entryName);
        if (fileName.empty() || fileName == "." || fileName == ".." || fileName == archiveName) {
            if (!fileName.empty()) engine::log("ResTable: skipped archive entry \"%s\"", entryName);
        } else if (!extractCurrentEntry(archive, staging + "/" + fileName)) {
            status = 1;
            break;
        }
        if (i + 1 < info.number_entry && unzGoToNextFile(archive) != UNZ_OK) status = 1;
    }
    unzClose(archive);
    files->removeFile(archivePath);

    if (status == 0) status = moveIntoPlace(staging, target) ? 0 : 1;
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
        if (endsWith(name, kUnpackingSuffix)) leftovers.push_back(dir + "/" + name);
    }
    ::closedir(listing);
    for (const std::string& path : leftovers) {
        engine::log("ResTable: removing unfinished package %s", path.c_str());
        engine::FileUtils::getInstance()->removeDirectory(path);
    }
}

bool ResTable::deleteResource(const std::string& name, const std::string& url)
{
    if (isReservedName(name) || name.empty()) return false;
    if (url.size() < 5 || endsWith(url, ".zip")) {
        return FileTool::removeDirectory(getPackageDirectory(name, false));
    }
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
