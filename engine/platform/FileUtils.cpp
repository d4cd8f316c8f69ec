// Search-path resolution, whole-file reads and atomic writes on POSIX files.
#include "engine/platform/FileUtils.h"

#include "engine/base/Log.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

// Finds files along search paths, reads them whole, replaces them atomically, and creates or
// removes directories. Lookups and reads go through resolveExisting, which joins prefixes by plain
// concatenation; stored directories therefore end in '/', while an empty one stays empty and adds
// nothing. Writes, renames and removals take their path as given and do not search. A write goes
// to a temporary file beside its target, and the process id in that name lets removeTemporaryFiles
// leave this process's own unfinished writes alone.
std::string withTrailingSlash(std::string path)
{
    if (!path.empty() && path.back() != '/') {
        path.push_back('/');
    }
    return path;
}

// stat follows symbolic links, so a link to a regular file counts. A missing or unreachable path
// gives false, just like a path of the wrong kind.
bool isRegularFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/". A trailing slash must be trimmed
// first, since "a/b/" would give "a/b".
std::string parentOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// write() may take only part of the data, so the loop moves on by what was accepted: 8 of 10 bytes
// leave 2 for the next round. A call interrupted by a signal is repeated.
bool writeAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The process id in a temporary file's name "<target>.tmp-<pid>-<n>", 0 for any other name.
long temporaryFileWriter(const std::string& name)
{
    // The last occurrence is used, so a target whose own name contains the suffix still parses. A
    // suffix at position 0 has no target name before it.
    size_t at = name.rfind(FileUtils::kTemporarySuffix);
    if (at == std::string::npos || at == 0) return 0;
    size_t pos = at + std::strlen(FileUtils::kTemporarySuffix);
    long pid = 0;
    auto digits = [&name, &pos](long* value) {
        size_t start = pos;
        for (; pos < name.size() && name[pos] >= '0' && name[pos] <= '9'; ++pos) {
            // The value stops growing once it reaches 100000000, so it stays below 1000000000 and
            // cannot overflow; further digits are still consumed.
            if (value && *value < 100000000) *value = *value * 10 + (name[pos] - '0');
        }
        return pos > start;
    };
    // "save.dat.tmp-412-7" yields 412, then the dash, then a number that must reach the end of the
    // name. "save.dat.tmp-412-7x" has a character left over and gives 0.
    if (!digits(&pid) || pos >= name.size() || name[pos] != '-') return 0;
    ++pos;
    return digits(nullptr) && pos == name.size() ? pid : 0;
}

// Temporary files of this process may still be in the middle of their write (another thread).
bool writerIsRunning(long pid)
{
    return pid == long(::getpid());
}

// Removes everything below an open directory; symbolic links are unlinked, never followed.
bool removeTreeAt(int parentFd, const char* name)
{
    // O_NOFOLLOW makes the open fail on a symbolic link, which sends it to the plain unlink below
    // instead of into the link's target.
    int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Not a directory (or a link to one): remove the entry itself.
        return ::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT;
    }
    // On success the stream owns `fd` and closedir closes it, so `fd` is closed by hand only when
    // this call fails.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        // Following these two would recurse into this same directory or climb out to its parent.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            // The call stands before `&& ok` so that it runs even after an earlier failure; as
            // much of the tree as possible is removed, and the failure is still reported.
            ok = removeTreeAt(fd, entry->d_name) && ok;
        } else if (::unlinkat(fd, entry->d_name, 0) != 0 && errno != ENOENT) {
            ok = false;
        }
    }
    ::closedir(dir);
    // The directory can go only once it is empty, so anything left inside makes this fail as well.
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 && ok;
}

} // namespace

FileUtils* FileUtils::getInstance()
{
    // Built on first use and kept until the process exits; callers must not delete it.
    static FileUtils instance;
    return &instance;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths)
{
    searchPaths_.clear();
    for (const auto& path : paths) {
        addSearchPath(path);
    }
}

void FileUtils::addSearchPath(const std::string& path, bool front)
{
    std::string normalised = withTrailingSlash(path);
    // The order of the list is the order of the search, so a path added in front overrides files
    // of the same name in the others.
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), normalised);
    } else {
        searchPaths_.push_back(normalised);
    }
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order)
{
    resolutions_.clear();
    for (const auto& directory : order) {
        resolutions_.push_back(withTrailingSlash(directory));
    }
}

// Returns the first match, or an empty string. With paths "a/" and "b/" and resolution "hd/",
// "x.png" is tried as a/hd/x.png, a/x.png, b/hd/x.png and b/x.png; a plain file in an earlier path
// thus beats a resolution variant in a later one.
std::string FileUtils::resolveExisting(const std::string& filename, bool wantDirectory) const
{
    if (filename.empty()) {
        return {};
    }
    auto exists = [wantDirectory](const std::string& candidate) {
        return wantDirectory ? isDirectory(candidate) : isRegularFile(candidate);
    };
    if (isAbsolutePath(filename)) {
        return exists(filename) ? filename : std::string();
    }
    // With no search paths, a single empty prefix leaves the name relative to the working
    // directory. Once paths are set, the working directory is no longer tried by itself.
    static const std::vector<std::string> workingDirectory{""};
    const auto& paths = searchPaths_.empty() ? workingDirectory : searchPaths_;
    for (const auto& path : paths) {
        for (const auto& resolution : resolutions_) {
            std::string candidate = path + resolution + filename;
            if (exists(candidate)) return candidate;
        }
        std::string candidate = path + filename;
        if (exists(candidate)) return candidate;
    }
    return {};
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const
{
    return resolveExisting(filename, false);
}

bool FileUtils::isFileExist(const std::string& filename) const
{
    return !resolveExisting(filename, false).empty();
}

bool FileUtils::isDirectoryExist(const std::string& path) const
{
    return !resolveExisting(path, true).empty();
}

bool FileUtils::readFile(const std::string& filename, std::vector<uint8_t>& out) const
{
    out.clear();
    std::string path = fullPathForFilename(filename);
    if (path.empty()) {
        return false;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // The size only reserves memory. The loop below reads until the end, so a file that grows or
    // reports no size is still read whole.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        out.reserve(static_cast<size_t>(info.st_size));
    }
    uint8_t buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (got == 0) break;
        out.insert(out.end(), buffer, buffer + got);
    }
    ::close(fd);
    // A read error discards what was already read. An empty file succeeds with an empty `out`.
    if (!ok) out.clear();
    return ok;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename) const
{
    std::vector<uint8_t> data;
    // The result is ignored, so a missing file and an empty one look the same to the caller;
    // readFile tells them apart.
    readFile(filename, data);
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const
{
    std::vector<uint8_t> data;
    readFile(filename, data);
    return std::string(data.begin(), data.end());
}

std::string FileUtils::getWritablePath() const
{
    // Worked out on the first call and remembered until setWritablePath replaces it.
    if (writablePath_.empty()) {
        char* preferred = SDL_GetPrefPath("", "Lumicot");
        if (preferred) {
            writablePath_ = withTrailingSlash(preferred);
            SDL_free(preferred);
        } else {
            // SDL creates the directory it returns; this fallback has to create its own, open to
            // the owner only.
            const char* home = std::getenv("HOME");
            writablePath_ = withTrailingSlash(std::string(home ? home : "/tmp") + "/.lumicot");
            createDirectory(writablePath_, 0700);
        }
    }
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path)
{
    // Kept absolute: a relative path would be looked up through the search paths by every
    // read and existence check, while writes land beside the working directory, so the game
    // could not find what it wrote.
    std::string absolute = path;
    if (!absolute.empty() && !isAbsolutePath(absolute)) {
        // With a null buffer getcwd allocates the result, hence the free. In "/work", "data"
        // becomes "/work/data/".
        if (char* cwd = ::getcwd(nullptr, 0)) {
            absolute = withTrailingSlash(cwd) + absolute;
            std::free(cwd);
        }
    }
    // An empty path clears the stored one, and the next getWritablePath works out the default
    // again. A directory that cannot be created is logged, but the path stays set.
    writablePath_ = withTrailingSlash(absolute);
    if (!writablePath_.empty() && !createDirectory(writablePath_, 0700)) {
        log("FileUtils: cannot create the writable directory");
    }
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const
{
    return writeDataToFile(data.data(), data.size(), fullPath);
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const
{
    return writeDataToFile(text.data(), text.size(), fullPath);
}

bool FileUtils::writeDataToFile(const void* data, size_t size, const std::string& fullPath) const
{
    if (fullPath.empty() || fullPath.back() == '/') {
        return false;
    }
    // The counter keeps two threads writing the same target from sharing a temporary name. O_EXCL
    // below refuses a name that already exists instead of writing into it.
    static std::atomic<unsigned> counter{0};
    std::string temporary = fullPath + kTemporarySuffix + std::to_string(::getpid()) + "-" +
                            std::to_string(counter.fetch_add(1));
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    // The data must be on disk before the rename; otherwise a crash could leave the target's name
    // on incomplete contents.
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
    // close() comes first in the expression so that the descriptor is released even after a failed
    // write, and its own error counts too.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temporary.c_str(), fullPath.c_str()) == 0) {
        // Make the rename itself durable.
        int dirFd = ::open(parentOf(fullPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Failing to open or sync the directory does not change the result, because the new file
        // is already in place.
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
        return true;
    }
    ::unlink(temporary.c_str());
    // The target still has its old contents, since the rename either was not reached or failed.
    return false;
}

bool FileUtils::isTemporaryFileName(const std::string& name)
{
    return temporaryFileWriter(name) > 0;
}

// Returns how many files were removed, which is also 0 when the directory cannot be opened or is
// itself a symbolic link.
int FileUtils::removeTemporaryFiles(const std::string& directory, bool recursive) const
{
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return 0;
    }
    const std::string prefix = withTrailingSlash(directory);
    int removed = 0;
    // Subdirectories are gathered and visited after this directory is closed, so the recursion
    // holds one directory open at a time however deep it goes.
    std::vector<std::string> below;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        // Links are not followed, so a symbolic link counts as neither directory nor regular file
        // and is left alone.
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            if (recursive) below.push_back(prefix + name);
        } else if (long writer = S_ISREG(info.st_mode) ? temporaryFileWriter(name) : 0;
                   writer > 0 && !writerIsRunning(writer) && ::unlinkat(fd, entry->d_name, 0) == 0) {
            ++removed;
        }
    }
    ::closedir(dir);
    for (const std::string& sub : below) removed += removeTemporaryFiles(sub, true);
    return removed;
}

bool FileUtils::removeFile(const std::string& fullPath) const
{
    // A file that does not exist gives false here, whereas removeDirectory counts a missing path
    // as success.
    return !fullPath.empty() && ::unlink(fullPath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const
{
    // An existing file at `to` is replaced in one step; the rename fails when the two paths are on
    // different file systems.
    return !from.empty() && !to.empty() && ::rename(from.c_str(), to.c_str()) == 0;
}

// Creates each missing parent in turn: "/a//b/" makes "/a", skips the empty parts and makes
// "/a/b". The mode, reduced by the umask, applies to each directory created; existing ones keep
// theirs.
bool FileUtils::createDirectory(const std::string& path, mode_t mode) const
{
    if (path.empty()) {
        return false;
    }
    std::string partial;
    size_t start = 0;
    if (path[0] == '/') {
        partial = "/";
        start = 1;
    }
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string component = path.substr(start, slash - start);
        // Moved on before the empty part is skipped, or a double slash would loop forever. After
        // the last part it passes the end of the path and stops the loop.
        start = slash + 1;
        if (component.empty()) continue;
        partial += component;
        if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) {
            return false;
        }
        partial += '/';
    }
    // mkdir also reports EEXIST for a plain file, so the final path is checked to be a directory.
    return isDirectory(path);
}

bool FileUtils::removeDirectory(const std::string& path) const
{
    if (path.empty()) {
        return false;
    }
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    struct stat info {};
    // lstat looks at a link itself, and the trailing slashes were trimmed because they would make
    // it resolve to the target. A path that is already gone counts as removed.
    if (::lstat(trimmed.c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    std::string parent = parentOf(trimmed);
    std::string name = trimmed.substr(trimmed.find_last_of('/') + 1);
    // The root trims to "/" and leaves an empty name, so it is refused along with "." and "..".
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        return false;
    }
    bool ok = removeTreeAt(parentFd, name.c_str());
    ::close(parentFd);
    return ok;
}

} // namespace engine
