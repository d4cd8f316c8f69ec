// Decoding of a layer's tile data: CSV, base64, base64 with zlib or gzip compression.
#include "engine/tmx/TMXData.h"

#include "engine/tmx/TMXFormatError.h"

#include <zlib.h>

#include <charconv>
#include <string>

namespace engine {

namespace {

// Turns the text of a map layer into 32-bit tile ids. CSV numbers are parsed straight into ids;
// base64 text becomes bytes, is inflated if a compression is named, and is then joined four bytes
// to an id. Errors found on the way are thrown as TMXFormatError, so the caller gets no partial
// list.
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

} // namespace

std::vector<uint8_t> decodeBase64(std::string_view text)
{
    std::vector<uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    uint32_t buffer = 0;
    int bits = 0;
    bool padding = false;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        int v = base64Value(c);
        // After the first '=', only whitespace and further '=' are accepted.
        if (v < 0 || padding) throw TMXFormatError("bad base64 data");
        // Six bits enter per character and a byte leaves once eight are waiting: "TWFu" is 19, 22,
        // 5, 46 and yields 77, 97, 110. Bits already written may linger above the waiting ones;
        // the uint8_t cast cuts them off.
        buffer = (buffer << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(buffer >> bits));
        }
    }
    return out;
}

std::vector<uint8_t> inflateTMXData(const std::vector<uint8_t>& compressed)
{
    z_stream stream{};
    // 32 + MAX_WBITS: accept a zlib or a gzip header.
    if (inflateInit2(&stream, 32 + MAX_WBITS) != Z_OK) throw TMXFormatError("zlib unavailable");
    // A first guess at the size, 4256 bytes for 1000 compressed ones. The added 256 keeps it above
    // zero, without which doubling would never grow it.
    std::vector<uint8_t> out(compressed.size() * 4 + 256);
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = uInt(compressed.size());
    // A map layer is a few kilobytes; a stream that grows past this is not a map.
    constexpr std::size_t kLimit = std::size_t(64) << 20;
    int status = Z_OK;
    for (;;) {
        if (stream.total_out == out.size()) {
            // The status is not Z_STREAM_END here, so giving up leads to the throw below.
            if (out.size() >= kLimit) break;
            out.resize(out.size() * 2);
        }
        // Set anew each round, because resize may have moved the buffer.
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = uInt(out.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) break;
        // Z_BUF_ERROR with no output room left only asks for a larger buffer. With room left it
        // means the input ran out, which is how a truncated stream ends the loop.
        if (status == Z_OK || (status == Z_BUF_ERROR && stream.avail_out == 0)) continue;
        break; // corrupt data, or the input ended before the stream did
    }
    const std::size_t produced = stream.total_out;
    // Released before the status check, so that the throw does not leak zlib's state.
    inflateEnd(&stream);
    if (status != Z_STREAM_END) throw TMXFormatError("bad compressed layer data");
    out.resize(produced);
    return out;
}

std::vector<uint32_t> decodeTMXLayerData(std::string_view encoding, std::string_view compression,
                                         std::string_view text)
{
    std::vector<uint32_t> gids;
    if (encoding == "csv") {
        if (!compression.empty()) throw TMXFormatError("compressed CSV layer data");
        std::size_t i = 0;
        // Runs of commas and whitespace count as one separator, so "1,,2" gives two ids, not a
        // zero between them.
        while (i < text.size()) {
            while (i < text.size() && (isSpace(text[i]) || text[i] == ',')) ++i;
            if (i == text.size()) break;
            uint32_t gid = 0;
            auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), gid);
            // A minus sign, or a number above 4294967295, fails here because the target is an
            // unsigned 32-bit value.
            if (ec != std::errc()) throw TMXFormatError("bad CSV layer data");
            i = std::size_t(end - text.data());
            // Parsing stops at the first non-digit, so "12x" would otherwise pass as 12.
            if (i < text.size() && !isSpace(text[i]) && text[i] != ',') {
                throw TMXFormatError("bad CSV layer data");
            }
            gids.push_back(gid);
        }
        return gids;
    }
    if (encoding != "base64") throw TMXFormatError("unknown layer encoding '" + std::string(encoding) + "'");
    std::vector<uint8_t> bytes = decodeBase64(text);
    if (compression == "zlib" || compression == "gzip") {
        bytes = inflateTMXData(bytes);
    } else if (!compression.empty()) {
        throw TMXFormatError("unknown layer compression '" + std::string(compression) + "'");
    }
    if (bytes.size() % 4 != 0) throw TMXFormatError("layer data is not a whole number of tiles");
    gids.resize(bytes.size() / 4);
    for (std::size_t t = 0; t < gids.size(); ++t) { // little-endian, as the format stores them
        // Bytes 05 00 00 80 give 0x80000005. The casts come before the shifts because a plain byte
        // promotes to int, where 0x80 << 24 does not fit.
        gids[t] = uint32_t(bytes[4 * t]) | uint32_t(bytes[4 * t + 1]) << 8 |
                  uint32_t(bytes[4 * t + 2]) << 16 | uint32_t(bytes[4 * t + 3]) << 24;
    }
    return gids;
}

} // namespace engine
