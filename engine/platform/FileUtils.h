// File access for the whole engine: search paths, the writable directory, atomic writes.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace engine {

// Resolves resource names against an ordered list of search paths, each tried first with every
// resolution sub-directory ("1136x640/...") and then plainly. Absolute names are taken as they
// stand. Everything here is meant for the main thread; nothing throws.
class FileUtils {
public:
    static FileUtils* getInstance();

    // Search paths are kept with a trailing '/'; an empty list resolves relative names against
    // the working directory.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void addSearchPath(const std::string& path, bool front = false);

    // Sub-directory names such as "1136x640", tried in this order inside each search path.
    void setSearchResolutionsOrder(const std::vector<std::string>& order);
    const std::vector<std::string>& getSearchResolutionsOrder() const { return resolutions_; }

    // The first existing file for `filename`, or "" when there is none.
    std::string fullPathForFilename(const std::string& filename) const;

    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }
    // True for a regular file, named as given (absolute) or found through the search paths.
    bool isFileExist(const std::string& filename) const;
    // Directories are taken as given, or relative to the search paths when not absolute.
    bool isDirectoryExist(const std::string& path) const;

    // Whole-file reads of a name resolved as above; empty when the file cannot be read.
    std::vector<uint8_t> getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;
    // Reports failure separately from an empty file.
    bool readFile(const std::string& filename, std::vector<uint8_t>& out) const;

    // The user data directory, always with a trailing '/'. SDL's preference path unless
    // overridden (the --data-dir option). The directory is created when missing.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // Replaces `fullPath` as a whole: the data goes to a temporary file in the same directory,
    // is flushed to disk and renamed over the target, so readers see the old or the new
    // content and never a torn file.
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;
    bool writeDataToFile(const void* data, size_t size, const std::string& fullPath) const;
    bool writeStringToFile(const std::string& text, const std::string& fullPath) const;

    bool removeFile(const std::string& fullPath) const;
    bool renameFile(const std::string& from, const std::string& to) const;
    // Creates the directory and every missing parent; true when it exists afterwards.
    bool createDirectory(const std::string& path, mode_t mode = 0777) const;
    // Removes a directory tree without following symbolic links inside it; true when the
    // path no longer exists afterwards.
    bool removeDirectory(const std::string& path) const;

    // Suffix that marks the temporary files of atomic writes ("<target>.tmp-<pid>-<n>").
    static constexpr const char* kTemporarySuffix = ".tmp-";
    // True for a name an atomic write gives its temporary file.
    static bool isTemporaryFileName(const std::string& name);
    // Removes the temporary files that interrupted atomic writes left in `directory` (and below
    // it when `recursive`, without following links). They never hold current data. Returns how
    // many were removed.
    int removeTemporaryFiles(const std::string& directory, bool recursive) const;

private:
    FileUtils() = default;
    std::string resolveExisting(const std::string& filename, bool wantDirectory) const;

    std::vector<std::string> searchPaths_;
    std::vector<std::string> resolutions_;
    mutable std::string writablePath_;
};

} // namespace engine
