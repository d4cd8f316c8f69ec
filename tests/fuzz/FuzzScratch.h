// A scratch directory for fuzz targets that read through files: one per process, in memory where
// the system offers it, so that the atomic writes' flushes cost nothing.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fuzzing {

// The directory with a trailing '/'; removed when the process ends normally.
inline const std::string& scratchDirectory()
{
    struct Directory {
        std::string path;
        Directory()
        {
            std::error_code ignored;
            std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ignored)
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
            std::string pattern = (base / "lumicot-fuzz-XXXXXX").string();
            path = ::mkdtemp(pattern.data()) ? pattern + "/" : std::string();
            if (path.empty()) std::abort();
        }
        ~Directory()
        {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static Directory directory;
    return directory.path;
}

inline void writeFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

} // namespace fuzzing
