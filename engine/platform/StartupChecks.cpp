// The writable-directory probe and the invisible-driver test.
#include "engine/platform/StartupChecks.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace engine {

bool checkWritableDirectory(const std::string& path, std::string* reason)
{
    auto fail = [&](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    if (path.empty()) return fail("no path");
    namespace fs = std::filesystem;
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    if (fs::exists(status) && !fs::is_directory(status)) return fail("not a directory");
    if (!fs::exists(status) && !fs::create_directories(path, error) && error) return fail(error.message());
    // Permission bits, read-only mounts and pseudo file systems all show only when writing, so
    // write: a file made, written and removed is the one answer that holds for all of them.
    std::string probe = (fs::path(path) / ".write-probe-XXXXXX").string();
    int fd = ::mkstemp(probe.data());
    if (fd < 0) return fail(std::strerror(errno));
    bool written = ::write(fd, "x", 1) == 1;
    int writeErrno = errno;
    bool closed = ::close(fd) == 0;
    int closeErrno = errno;
    bool removed = ::unlink(probe.c_str()) == 0;
    if (!written) return fail(std::strerror(writeErrno));
    if (!closed) return fail(std::strerror(closeErrno));
    if (!removed) return fail(std::strerror(errno));
    return true;
}

bool isInvisibleVideoDriver(const char* driverName)
{
    if (!driverName) return true;
    std::string_view name(driverName);
    return name == "offscreen" || name == "dummy";
}

} // namespace engine
