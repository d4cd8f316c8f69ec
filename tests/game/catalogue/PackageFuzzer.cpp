// The package unpacker's fuzz target: any bytes as a downloaded package. Whatever is accepted
// must be flat regular files within the limits; whatever is refused must leave nothing behind.
#include "engine/base/Log.h"
#include "game/catalogue/PackageUnpacker.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Small limits keep each run quick; the limits are what is checked, not their defaults.
constexpr PackageLimits kLimits{64, 256u << 10, 1u << 20};

// One scratch directory per process, in memory when the machine offers it.
const std::string& scratch()
{
    static const std::string path = [] {
        std::string pattern = (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : std::string("/tmp")) +
                              "/lumicot-package-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        std::atexit([] { rmdir(scratch().c_str()); });
        return pattern;
    }();
    return path;
}

void fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "package fuzzer: %s: %s\n", what, detail.c_str());
    std::abort();
}

// Checks an accepted package and removes it.
void checkAndRemove(const std::string& dir)
{
    DIR* listing = opendir(dir.c_str());
    if (!listing) fail("accepted but no directory", dir);
    uint64_t count = 0, total = 0;
    while (dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = dir + "/" + name;
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) fail("not a regular file", path);
        if (name.find('\\') != std::string::npos || name == "package.zip") fail("name kept", name);
        if (uint64_t(info.st_size) > kLimits.maxEntryBytes) fail("entry beyond its limit", path);
        total += uint64_t(info.st_size);
        ++count;
        unlink(path.c_str());
    }
    closedir(listing);
    if (count > kLimits.maxEntries || total > kLimits.maxTotalBytes) fail("package beyond its limits", dir);
    if (rmdir(dir.c_str()) != 0) fail("directory not flat", dir);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string dir = scratch() + "/out";
    if (unpackPackage(data, size, dir, "package.zip", kLimits)) {
        checkAndRemove(dir);
    } else {
        struct stat info {};
        if (lstat(dir.c_str(), &info) == 0) fail("refused but left behind", dir);
    }
    return 0;
}
