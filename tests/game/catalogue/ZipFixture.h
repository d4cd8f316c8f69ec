// Real zip archives made with minizip at test time.
#pragma once

#include <minizip/zip.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// Writes the entries to an archive at scratchPath, in the given order and with their names
// unchanged, and returns the file's bytes.
inline std::vector<char> makeZip(const std::string& scratchPath,
                                 const std::vector<std::pair<std::string, std::string>>& entries)
{
    zipFile zip = zipOpen64(scratchPath.c_str(), APPEND_STATUS_CREATE);
    for (const auto& [name, content] : entries) {
        zip_fileinfo info{};
        zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0);
        if (!content.empty()) zipWriteInFileInZip(zip, content.data(), unsigned(content.size()));
        zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, so the file is complete only after this and must not
    // be read earlier.
    zipClose(zip, nullptr);
    std::ifstream in(scratchPath, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}
