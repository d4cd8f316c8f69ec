// PNG and JPEG structure checks.
#include "server/PictureCheck.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <string>

namespace server {

namespace {

// Decides whether some bytes are one whole PNG or JPEG by walking the file's structure.
// checkPicture chooses the walk by the leading bytes. checkPng tests each chunk, gathers the pixel
// data and inflates it to compare its length with what the header implies; checkJpeg steps through
// the segments and skips the entropy-coded data without decoding it. Both move an offset forward
// and must test the remaining size before reading, since be32 and be16 check no bounds.
uint32_t be32(std::string_view s, size_t at)
{
    const auto* b = reinterpret_cast<const uint8_t*>(s.data() + at);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

uint32_t be16(std::string_view s, size_t at)
{
    const auto* b = reinterpret_cast<const uint8_t*>(s.data() + at);
    return (uint32_t(b[0]) << 8) | b[1];
}

struct PngHeader {
    uint32_t width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
};

// Samples per pixel of a PNG colour type: grey, RGB, palette index, grey with alpha, RGB with
// alpha. The 0 for other types does not reach the size calculation, because depthAllowed refuses
// them first.
int channelsOf(int colour)
{
    switch (colour) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

bool depthAllowed(int colour, int depth)
{
    switch (colour) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

uint64_t rowBytes(const PngHeader& h, uint64_t width)
{
    // The 1 is the filter byte that leads each scan line, and + 7 rounds the bits up to whole
    // bytes: 10 RGB pixels of depth 8 take 1 + 30 = 31 bytes, 10 grey pixels of depth 1 take 1 + 2
    // = 3.
    return width == 0 ? 0 : 1 + (width * uint64_t(channelsOf(h.colour)) * uint64_t(h.depth) + 7) / 8;
}

// The size the filtered scan lines of the picture take once inflated.
uint64_t inflatedSize(const PngHeader& h)
{
    if (h.interlace == 0)
        return uint64_t(h.height) * rowBytes(h, h.width);
    // The seven passes of the interlaced layout: start and step in x and y.
    static const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto& p : pass) {
        // Rounds up the number of columns in the pass; the comparison keeps the unsigned
        // subtraction from wrapping. In the second pass, width 5 gives (5 − 4 + 8 − 1) / 8 = 1
        // column and width 4 gives none.
        const uint64_t w = h.width > uint32_t(p[0]) ? (h.width - p[0] + p[2] - 1) / p[2] : 0;
        const uint64_t rows = h.height > uint32_t(p[1]) ? (h.height - p[1] + p[3] - 1) / p[3] : 0;
        // A pass without columns or rows takes no bytes at all, not even filter bytes.
        if (w && rows)
            total += rows * rowBytes(h, w);
    }
    return total;
}

// Inflates the concatenated IDAT data without keeping it; true when it is one complete zlib
// stream of exactly `expected` bytes.
bool inflatesTo(const std::string& compressed, uint64_t expected)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    std::array<unsigned char, 64 * 1024> out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    uint64_t produced = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        // The same buffer is overwritten in each round, so memory use does not grow with the
        // picture.
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        rc = inflate(&z, Z_NO_FLUSH);
        produced += out.size() - z.avail_out;
        // Ends the work on a stream that expands beyond the header's size after at most one buffer
        // too many.
        if (produced > expected)
            break;
        if (rc == Z_BUF_ERROR && z.avail_in == 0)
            break; // cut short
    }
    // Input left over after the end of the stream also fails the check.
    const bool ok = rc == Z_STREAM_END && produced == expected && z.avail_in == 0;
    inflateEnd(&z);
    return ok;
}

bool checkPng(std::string_view data)
{
    // Starts behind the eight signature bytes that checkPicture has compared.
    size_t at = 8;
    PngHeader header;
    bool seenHeader = false, seenPalette = false, seenEnd = false;
    std::string pixels;
    while (at < data.size()) {
        // A chunk takes at least 12 bytes: length, type and checksum of 4 each. This test also
        // keeps the subtraction in the next one from wrapping.
        if (seenEnd || data.size() - at < 12)
            return false; // IEND is the last thing in the file
        const uint32_t length = be32(data, at);
        if (length > data.size() - at - 12)
            return false;
        const std::string_view type = data.substr(at + 4, 4);
        for (char c : type)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                return false;
        const std::string_view body = data.substr(at + 8, length);
        const uint32_t crc = be32(data, at + 8 + length);
        // The checksum covers type and body but not the length field, hence the start at + 4 and
        // the size length + 4.
        uLong computed = crc32(0L, reinterpret_cast<const Bytef*>(data.data() + at + 4), length + 4);
        if (computed != crc)
            return false;
        if (!seenHeader) {
            if (type != "IHDR" || length != 13)
                return false;
            header.width = be32(body, 0);
            header.height = be32(body, 4);
            header.depth = static_cast<uint8_t>(body[8]);
            header.colour = static_cast<uint8_t>(body[9]);
            header.interlace = static_cast<uint8_t>(body[12]);
            if (header.width < 1 || header.height < 1 || header.width > kMaxPictureSide ||
                header.height > kMaxPictureSide || !depthAllowed(header.colour, header.depth) || body[10] != 0 ||
                body[11] != 0 || header.interlace > 1)
                return false;
            seenHeader = true;
        } else if (type == "IHDR") {
            return false;
        } else if (type == "PLTE") {
            seenPalette = true;
        } else if (type == "IDAT") {
            // The IDAT chunks together form a single zlib stream, so they are joined before
            // inflating.
            pixels.append(body);
        } else if (type == "IEND") {
            if (length != 0)
                return false;
            seenEnd = true;
        } else if (!(type[0] & 0x20)) {
            // A lower-case first letter, as in tEXt, marks an optional chunk, which is passed over
            // once its length and checksum have held.
            return false; // a critical chunk this check does not know
        }
        at += 12 + length;
    }
    if (!seenEnd || pixels.empty() || (header.colour == 3 && !seenPalette))
        return false;
    return inflatesTo(pixels, inflatedSize(header));
}

// C4, C8 and CC lie within the range but do not start a frame: they are Huffman tables, a reserved
// marker and arithmetic coding conditions.
bool isFrameMarker(uint8_t m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

bool checkJpeg(std::string_view data)
{
    size_t at = 2;
    bool seenFrame = false, seenScan = false;
    while (at + 1 < data.size()) {
        if (static_cast<uint8_t>(data[at]) != 0xFF)
            return false;
        uint8_t marker = static_cast<uint8_t>(data[at + 1]);
        if (marker == 0xFF) {
            // Moves by one byte only, as the second FF may itself lead the marker.
            ++at; // fill byte
            continue;
        }
        at += 2;
        if (marker == 0xD9) // EOI: the end, and nothing may follow it
            return at == data.size() && seenFrame && seenScan;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xD8 || marker == 0x00)
            return false; // not where a segment belongs
        if (at + 2 > data.size())
            return false;
        const uint32_t length = be16(data, at);
        // The length includes its own two bytes, so less than 2 is impossible, and a length of 17
        // leaves a segment of 15.
        if (length < 2 || length > data.size() - at)
            return false;
        const std::string_view segment = data.substr(at + 2, length - 2);
        if (isFrameMarker(marker)) {
            if (seenFrame || segment.size() < 6)
                return false;
            const uint32_t precision = static_cast<uint8_t>(segment[0]);
            const uint32_t height = be16(segment, 1);
            const uint32_t width = be16(segment, 3);
            const uint32_t components = static_cast<uint8_t>(segment[5]);
            // A frame header has six fixed bytes and three per component, so three components need
            // exactly 15.
            if ((precision != 8 && precision != 12) || height < 1 || width < 1 || height > kMaxPictureSide ||
                width > kMaxPictureSide || components < 1 || components > 4 || segment.size() != 6 + 3 * components)
                return false;
            seenFrame = true;
        }
        at += length;
        if (marker == 0xDA) {
            if (!seenFrame)
                return false;
            seenScan = true;
            // Entropy-coded data runs to the next marker that is not a stuffed byte or a restart.
            while (at + 1 < data.size()) {
                if (static_cast<uint8_t>(data[at]) == 0xFF) {
                    const uint8_t next = static_cast<uint8_t>(data[at + 1]);
                    // Stops with the offset still on the FF, so the outer loop reads this marker
                    // as the next segment; a file with several scans passes through here once for
                    // each.
                    if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7) && next != 0xFF)
                        break;
                    if (next == 0xFF) {
                        // One byte only, so that in a run of FF bytes the last one is paired with
                        // the byte behind it.
                        ++at;
                        continue;
                    }
                    at += 2;
                } else {
                    ++at;
                }
            }
        }
    }
    return false; // no EOI
}

} // namespace

PictureKind checkPicture(std::string_view data)
{
    static const std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
    // The leading bytes settle the kind: data with a PNG signature that fails its walk is refused
    // without trying the other format.
    if (data.size() > 8 && data.substr(0, 8) == kPngSignature)
        return checkPng(data) ? PictureKind::Png : PictureKind::None;
    if (data.size() > 4 && static_cast<uint8_t>(data[0]) == 0xFF && static_cast<uint8_t>(data[1]) == 0xD8)
        return checkJpeg(data) ? PictureKind::Jpeg : PictureKind::None;
    return PictureKind::None;
}

} // namespace server
