// A fresh directory under the system temporary folder, removed with everything in it at scope end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

class TempDirectory {
public:
    TempDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumicot-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        path_ = made ? std::string(made) : std::string();
    }
    ~TempDirectory()
    {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    // The directory with a trailing '/', ready for appending names.
    std::string path() const { return path_ + "/"; }
    std::string operator/(const std::string& name) const { return path() + name; }

private:
    std::string path_;
};

} // namespace testing_support
