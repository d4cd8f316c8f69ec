// Unpacking a downloaded zip package into a new directory, flat and within size limits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What one package may unpack to. A package beyond any of them is refused whole: archives come
// from the network and a few hundred kilobytes can claim gigabytes.
struct PackageLimits {
    uint64_t maxEntries = 2000;
    uint64_t maxEntryBytes = 32ull << 20;
    uint64_t maxTotalBytes = 128ull << 20;
};

// Unpacks the archive held in `data` into `directory`, which must not exist yet and is created
// owner-only. Every file entry lands under its bare file name (directories in the archive are
// dropped); directory entries, names that cannot be files and a name equal to `skipName` are
// skipped with one log line each. True when every file entry was written; otherwise the
// directory is removed again and nothing is left behind.
bool unpackPackage(const void* data, size_t size, const std::string& directory, const std::string& skipName,
                   const PackageLimits& limits);
