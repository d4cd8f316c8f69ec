// Zip packages read from memory with minizip, written flat into a fresh directory under limits.
#include "game/catalogue/PackageUnpacker.h"

#include "engine/base/Log.h"

#include <minizip/unzip.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Names this long never come from a real package; longer ones are skipped, not cut.
constexpr uLong kMaxEntryName = 1023;

// The archive as minizip's stream: a read-only window on the caller's bytes.
struct MemoryStream {
    const uint8_t* data;
    ZPOS64_T size;
    ZPOS64_T position;
};

voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    static_cast<MemoryStream*>(opaque)->position = 0;
    return opaque;
}

uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* memory = static_cast<MemoryStream*>(stream);
    const ZPOS64_T left = memory->size - memory->position;
    const uLong count = uLong(std::min<ZPOS64_T>(size, left));
    std::memcpy(buffer, memory->data + memory->position, count);
    memory->position += count;
    return count;
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream)
{
    return static_cast<MemoryStream*>(stream)->position;
}

long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* memory = static_cast<MemoryStream*>(stream);
    ZPOS64_T base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = memory->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = memory->size; break;
    default: return -1;
    }
    if (offset > memory->size || base > memory->size - offset) return -1;
    memory->position = base + offset;
    return 0;
}

int ZCALLBACK memoryClose(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK memoryError(voidpf, voidpf)
{
    return 0;
}

// The archive's entry name without its directories; empty for a directory entry.
std::string flattenedName(const std::string& entry)
{
    size_t cut = entry.find_last_of("/\\");
    return cut == std::string::npos ? entry : entry.substr(cut + 1);
}

// What went wrong with one entry, if anything.
enum class EntryResult { Written, Failed, Refused };

// Writes the current entry to `path`, reading no more than its declared size; `budget` is
// what the package may still unpack to and shrinks by what was written.
EntryResult writeCurrentEntry(unzFile archive, const std::string& path, uint64_t declared, uint64_t& budget)
{
    if (unzOpenCurrentFile(archive) != UNZ_OK) return EntryResult::Failed;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    EntryResult result = fd >= 0 ? EntryResult::Written : EntryResult::Failed;
    uint64_t written = 0;
    char buffer[8192];
    while (result == EntryResult::Written) {
        // One byte beyond the declared size is enough to tell that the size lies.
        const uint64_t wanted = std::min<uint64_t>(sizeof buffer, declared - written + 1);
        int read = unzReadCurrentFile(archive, buffer, unsigned(wanted));
        if (read < 0) result = EntryResult::Failed;
        if (read <= 0) break;
        if (uint64_t(read) > declared - written) {
            result = EntryResult::Refused;
            break;
        }
        for (int done = 0; result == EntryResult::Written && done < read;) {
            ssize_t n = ::write(fd, buffer + done, size_t(read - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) result = EntryResult::Failed;
            else done += int(n);
        }
        written += uint64_t(read);
    }
    if (result == EntryResult::Written && written != declared) result = EntryResult::Refused;
    if (fd >= 0 && ::close(fd) != 0 && result == EntryResult::Written) result = EntryResult::Failed;
    // A checksum mismatch shows here, once the whole entry was read.
    if (unzCloseCurrentFile(archive) != UNZ_OK && result == EntryResult::Written) result = EntryResult::Failed;
    budget -= std::min(budget, written);
    return result;
}

// The current entry's name as stored, or false when it cannot be a name at all.
bool currentEntryName(unzFile archive, const unz_file_info64& entry, std::string& name)
{
    if (entry.size_filename > kMaxEntryName) return false;
    std::vector<char> buffer(entry.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(archive, nullptr, buffer.data(), uLong(buffer.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
        return false;
    }
    name.assign(buffer.data(), entry.size_filename);
    return name.find('\0') == std::string::npos;
}

class Unpacker {
public:
    Unpacker(const std::string& directory, const std::string& skipName, const PackageLimits& limits)
        : directory_(directory), skipName_(skipName), limits_(limits), budget_(limits.maxTotalBytes)
    {
    }

    bool run(unzFile archive)
    {
        unz_global_info64 info;
        if (unzGetGlobalInfo64(archive, &info) != UNZ_OK) return false;
        if (info.number_entry > limits_.maxEntries) {
            engine::log("PackageUnpacker: refused a package of %llu entries (at most %llu)",
                        static_cast<unsigned long long>(info.number_entry),
                        static_cast<unsigned long long>(limits_.maxEntries));
            return false;
        }
        for (ZPOS64_T i = 0; i < info.number_entry; ++i) {
            if (i > 0 && unzGoToNextFile(archive) != UNZ_OK) return false;
            if (!unpackCurrent(archive)) return false;
        }
        return true;
    }

    // Removes what this unpack wrote, then the directory it made.
    void undo() const
    {
        for (const std::string& name : written_) ::unlink((directory_ + "/" + name).c_str());
        ::rmdir(directory_.c_str());
    }

private:
    bool unpackCurrent(unzFile archive)
    {
        unz_file_info64 entry;
        if (unzGetCurrentFileInfo64(archive, &entry, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
        std::string stored;
        if (!currentEntryName(archive, entry, stored)) {
            engine::log("PackageUnpacker: skipped an entry whose name of %lu bytes cannot be a file name",
                        static_cast<unsigned long>(entry.size_filename));
            return true;
        }
        const std::string name = flattenedName(stored);
        if (name.empty()) return true; // a directory
        if (name == "." || name == ".." || name == skipName_ || name.size() > NAME_MAX) {
            engine::log("PackageUnpacker: skipped archive entry \"%.200s\"", stored.c_str());
            return true;
        }
        if (entry.uncompressed_size > limits_.maxEntryBytes || entry.uncompressed_size > budget_) {
            engine::log("PackageUnpacker: refused entry \"%.200s\" of %llu bytes (%llu left, %llu per entry)",
                        stored.c_str(), static_cast<unsigned long long>(entry.uncompressed_size),
                        static_cast<unsigned long long>(budget_),
                        static_cast<unsigned long long>(limits_.maxEntryBytes));
            return false;
        }
        // An archive may name one file twice; the later entry wins, as when unpacking in place.
        const std::string path = directory_ + "/" + name;
        if (std::find(written_.begin(), written_.end(), name) == written_.end()) written_.push_back(name);
        else ::unlink(path.c_str());
        const EntryResult result = writeCurrentEntry(archive, path, entry.uncompressed_size, budget_);
        if (result == EntryResult::Refused) {
            engine::log("PackageUnpacker: refused entry \"%.200s\" whose data is not its declared %llu bytes",
                        stored.c_str(), static_cast<unsigned long long>(entry.uncompressed_size));
        }
        return result == EntryResult::Written;
    }

    const std::string directory_;
    const std::string skipName_;
    const PackageLimits limits_;
    uint64_t budget_;
    std::vector<std::string> written_;
};

} // namespace

bool unpackPackage(const void* data, size_t size, const std::string& directory, const std::string& skipName,
                   const PackageLimits& limits)
{
    if (directory.empty() || ::mkdir(directory.c_str(), 0700) != 0) return false;

    MemoryStream memory{static_cast<const uint8_t*>(data), size, 0};
    zlib_filefunc64_def functions{memoryOpen, memoryRead, memoryWrite, memoryTell,
                                  memorySeek, memoryClose, memoryError, &memory};
    unzFile archive = size > 0 ? unzOpen2_64("package", &functions) : nullptr;
    Unpacker unpacker(directory, skipName, limits);
    const bool ok = archive && unpacker.run(archive);
    if (archive) unzClose(archive);
    if (!ok) unpacker.undo();
    return ok;
}
