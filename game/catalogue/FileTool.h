// File-system helpers of the catalogue and the launch handler.
#pragma once

#include <string>
#include <vector>

class FileTool {
public:
    // The host's packaged resource folders, in the host's order.
    static std::vector<std::string> getResourceDir();
    // Creates `path` when it is not a directory yet; downloaded files are kept for the owner only.
    static bool mkDir(const std::string& path);
    // Creates `path` and every missing parent below the writable path.
    static bool makeDirectory(const std::string& path);
    static bool removeDirectory(const std::string& path);

    // Owner read, write and search: another user of the machine cannot swap downloaded files.
    static constexpr unsigned kDirectoryMode = 0700;
};
