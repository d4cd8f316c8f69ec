// The pictures the server draws itself.
#include "server/PngPicture.h"

#include <zlib.h>

#include <stdexcept>

namespace server {

namespace {

// Most significant byte first, as PNG requires: 258 is written as the bytes 0, 0, 1, 2. The cast
// keeps the low eight bits of each shifted value.
void putWord(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(v >> shift));
}

// Writes one PNG chunk: length, type, data, checksum. The length counts the data alone, while the
// checksum covers type and data, which is why the two are joined before crc32 runs. Empty data is
// valid and gives length 0. The type must have at least four characters.
void chunk(std::string& out, const char* type, const std::string& data)
{
    putWord(out, static_cast<uint32_t>(data.size()));
    std::string typed = std::string(type, 4) + data;
    out += typed;
    putWord(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                             static_cast<uInt>(typed.size()))));
}

} // namespace

// The caller must pass width × height × 3 bytes. A shorter string would give short rows, or an
// out_of_range exception once a row starts past its end.
std::string rgbPng(int width, int height, const std::string& rgb)
{
    std::string raw;
    // Each row takes three bytes per pixel and one filter byte in front, so a 2 × 2 picture has 14
    // raw bytes.
    raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // filter: none
        raw.append(rgb, static_cast<size_t>(y) * width * 3, static_cast<size_t>(width) * 3);
    }
    // Starts as the worst-case size, so the buffer is large enough; compress2 then overwrites it
    // with the size really used, and the resize below cuts off the unused tail.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("picture does not compress");
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    putWord(header, static_cast<uint32_t>(width));
    putWord(header, static_cast<uint32_t>(height));
    // The explicit length matters: without it the string would end at the first zero byte, and the
    // header would miss its required 13 bytes (4 + 4 + 5).
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

std::string avatarPng(int size, uint64_t seed)
{
    // Each channel falls between 80 and 229, so the disc's 240 is lighter than the background for
    // every seed. Seed 1 gives 133, 177, 111.
    const uint8_t r = static_cast<uint8_t>(80 + (seed * 53) % 150);
    const uint8_t g = static_cast<uint8_t>(80 + (seed * 97) % 150);
    const uint8_t b = static_cast<uint8_t>(80 + (seed * 31) % 150);
    std::string rgb;
    rgb.reserve(static_cast<size_t>(size) * size * 3);
    const int c = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Compares squared distances, which gives a radius of about a third of the size. For
            // size 100 the limit is 1111: 33 pixels from the centre (1089) is inside, 34 (1156) is
            // outside.
            const bool disc = (x - c) * (x - c) + (y - c) * (y - c) < (size * size) / 9;
            rgb.push_back(static_cast<char>(disc ? 240 : r));
            rgb.push_back(static_cast<char>(disc ? 240 : g));
            rgb.push_back(static_cast<char>(disc ? 240 : b));
        }
    return rgbPng(size, size, rgb);
}

std::string codePng(const std::string& digits, uint32_t seed)
{
    // Seven-segment digits: which of the segments a, b, c, d, e, f, g each lights.
    static const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    constexpr int kCell = 24, kHeight = 40, kStroke = 3;
    // 24 pixels per digit and 8 spare: four digits make a picture 104 wide.
    const int width = kCell * static_cast<int>(digits.size()) + 8;
    std::string rgb(static_cast<size_t>(width) * kHeight * 3, '\0');
    // The generator below is a xorshift, which would stay at zero forever if started there;
    // setting the lowest bit rules that out.
    uint32_t state = seed | 1;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        // Clips every drawing call, so callers need not check their coordinates before the buffer
        // is indexed.
        if (x < 0 || y < 0 || x >= width || y >= kHeight)
            return;
        const size_t at = (static_cast<size_t>(y) * width + x) * 3;
        rgb[at] = static_cast<char>(r);
        rgb[at + 1] = static_cast<char>(g);
        rgb[at + 2] = static_cast<char>(b);
    };
    for (int y = 0; y < kHeight; ++y) // light noise
        for (int x = 0; x < width; ++x) {
            // Background values run from 200 to 255, with blue 20 lower, so the dark strokes stand
            // out from the noise.
            const uint8_t v = static_cast<uint8_t>(200 + next() % 56);
            put(x, y, v, v, static_cast<uint8_t>(v - 20));
        }
    const auto bar = [&](int x0, int y0, int w, int h) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                put(x, y, 40, 40, 90);
    };
    for (size_t i = 0; i < digits.size(); ++i) {
        // Any other character leaves its cell blank but still takes up its width.
        if (digits[i] < '0' || digits[i] > '9')
            continue;
        const uint8_t on = kSegments[digits[i] - '0'];
        // The jitter is 0 to 2 pixels across and 0 to 3 down. A digit is 14 wide and 26 high, so
        // it ends at least 8 pixels before the next one and above the bottom edge.
        const int x = 6 + static_cast<int>(i) * kCell + static_cast<int>(next() % 3);
        const int y = 5 + static_cast<int>(next() % 4);
        const int w = 14, h = 13;
        if (on & 0x01) bar(x, y, w, kStroke);                     // a
        if (on & 0x02) bar(x + w - kStroke, y, kStroke, h);       // b
        if (on & 0x04) bar(x + w - kStroke, y + h, kStroke, h);   // c
        if (on & 0x08) bar(x, y + 2 * h - kStroke, w, kStroke);   // d
        if (on & 0x10) bar(x, y + h, kStroke, h);                 // e
        if (on & 0x20) bar(x, y, kStroke, h);                     // f
        // Starts one row early so that the three rows straddle the joint between the upper and
        // lower halves.
        if (on & 0x40) bar(x, y + h - 1, w, kStroke);             // g
    }
    // Two specks per column of width, drawn last so that they can also land on the digits.
    for (int i = 0; i < width * 2; ++i) // dark specks over everything
        put(static_cast<int>(next() % width), static_cast<int>(next() % kHeight), 90, 90, 120);
    return rgbPng(width, kHeight, rgb);
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test. The
// signature alone is compared; the rest of the data is not examined.
bool isPng(const std::string& data) { return data.rfind(std::string("\x89PNG\r\n\x1a\n", 8), 0) == 0; }

bool isJpeg(const std::string& data) { return data.size() >= 3 && data.compare(0, 3, "\xFF\xD8\xFF") == 0; }

} // namespace server
