// Decoding of a layer's tile data: CSV, base64, base64 with zlib or gzip compression.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

// Global tile ids as stored, flip flags included. Throws TMXFormatError on malformed text.
// encoding: "csv" or "base64"; compression: "", "zlib" or "gzip" (base64 only).
std::vector<uint32_t> decodeTMXLayerData(std::string_view encoding, std::string_view compression,
                                         std::string_view text);

// Whitespace inside the text is skipped, as map files wrap their data across lines.
std::vector<uint8_t> decodeBase64(std::string_view text);
// A zlib or gzip stream, told apart by its header.
std::vector<uint8_t> inflateTMXData(const std::vector<uint8_t>& compressed);

} // namespace engine
