// A plain square PNG.
#include "server/PngPicture.h"

#include <zlib.h>

#include <stdexcept>

namespace server {

namespace {

void putWord(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(v >> shift));
}

void chunk(std::string& out, const char* type, const std::string& data)
{
    putWord(out, static_cast<uint32_t>(data.size()));
    std::string typed = std::string(type, 4) + data;
    out += typed;
    putWord(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                             static_cast<uInt>(typed.size()))));
}

} // namespace

std::string avatarPng(int size, uint64_t seed)
{
    const uint8_t r = static_cast<uint8_t>(80 + (seed * 53) % 150);
    const uint8_t g = static_cast<uint8_t>(80 + (seed * 97) % 150);
    const uint8_t b = static_cast<uint8_t>(80 + (seed * 31) % 150);
    std::string raw;
    raw.reserve(static_cast<size_t>(size) * (size * 3 + 1));
    const int c = size / 2;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0); // filter: none
        for (int x = 0; x < size; ++x) {
            const bool disc = (x - c) * (x - c) + (y - c) * (y - c) < (size * size) / 9;
            raw.push_back(static_cast<char>(disc ? 240 : r));
            raw.push_back(static_cast<char>(disc ? 240 : g));
            raw.push_back(static_cast<char>(disc ? 240 : b));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("avatar picture does not compress");
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putWord(header, static_cast<uint32_t>(size));
    putWord(header, static_cast<uint32_t>(size));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

bool isPng(const std::string& data) { return data.rfind(std::string("\x89PNG\r\n\x1a\n", 8), 0) == 0; }

bool isJpeg(const std::string& data) { return data.size() >= 3 && data.compare(0, 3, "\xFF\xD8\xFF") == 0; }

} // namespace server
