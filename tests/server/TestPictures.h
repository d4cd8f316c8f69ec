// Pictures built byte by byte for the upload tests: whole PNG and JPEG files, and the parts
// to spoil them with.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

namespace server::test {

inline void putBe32(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(v >> shift));
}

inline std::string pngChunk(const std::string& type, const std::string& data)
{
    std::string chunk;
    putBe32(chunk, static_cast<uint32_t>(data.size()));
    chunk += type + data;
    const std::string crcInput = type + data;
    putBe32(chunk, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(crcInput.data()),
                                               static_cast<uInt>(crcInput.size()))));
    return chunk;
}

inline std::string zlibOf(const std::string& raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    out.resize(size);
    return out;
}

inline std::string ihdrOf(uint32_t width, uint32_t height, int depth = 8, int colour = 2, int interlace = 0)
{
    std::string data;
    putBe32(data, width);
    putBe32(data, height);
    data += static_cast<char>(depth);
    data += static_cast<char>(colour);
    data += '\0';
    data += '\0';
    data += static_cast<char>(interlace);
    return data;
}

struct PngParts {
    uint32_t width = 4, height = 3;
    int64_t extraRows = 0;   // scan lines more (or fewer) than the header implies
    std::string before;      // chunks between IHDR and IDAT
    std::string after;       // bytes after IEND
    size_t totalSize = 0;    // when set, a text chunk pads the file to exactly this size
};

inline PngParts paddedTo(size_t size)
{
    PngParts parts;
    parts.totalSize = size;
    return parts;
}

// An RGB 8-bit PNG, not interlaced.
inline std::string pngOf(const PngParts& parts = {})
{
    const int64_t rows = static_cast<int64_t>(parts.height) + parts.extraRows;
    std::string raw;
    for (int64_t y = 0; y < rows; ++y) {
        raw += '\0'; // filter type none
        for (uint32_t x = 0; x < parts.width; ++x)
            raw += std::string{static_cast<char>(x * 40), static_cast<char>(y * 60), '\x7f'};
    }
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    const std::string head = signature + pngChunk("IHDR", ihdrOf(parts.width, parts.height)) + parts.before;
    const std::string tail = pngChunk("IDAT", zlibOf(raw)) + pngChunk("IEND", "") + parts.after;
    if (parts.totalSize > head.size() + tail.size() + 12)
        return head + pngChunk("tEXt", "c" + std::string(parts.totalSize - head.size() - tail.size() - 13, 'x')) + tail;
    return head + tail;
}

// A baseline JPEG's segments around a few bytes of scan data (with a stuffed 0xFF).
inline std::string jpegOf(uint16_t width = 8, uint16_t height = 8, bool withEnd = true)
{
    std::string j("\xFF\xD8", 2);
    j += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    j += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');
    j += std::string("\xFF\xC0\x00\x0B\x08", 5);
    j += static_cast<char>(height >> 8);
    j += static_cast<char>(height);
    j += static_cast<char>(width >> 8);
    j += static_cast<char>(width);
    j += std::string("\x01\x01\x11\x00", 4);
    j += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    j += std::string("\x12\x34\xFF\x00\x56\xFF\xD0\x78", 8);
    if (withEnd)
        j += std::string("\xFF\xD9", 2);
    return j;
}

} // namespace server::test
