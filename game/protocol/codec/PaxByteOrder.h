// Big-endian conversions of the wire format, including the 64-bit pax_htonll.
#pragma once

#include <arpa/inet.h>

#include <cstdint>

namespace zolt {

// Swaps the bytes of each 32-bit half and exchanges the halves: host to network order on a
// little-endian machine; its own inverse.
inline uint64_t pax_htonll(uint64_t value)
{
    const uint32_t high = htonl(static_cast<uint32_t>(value >> 32));
    const uint32_t low = htonl(static_cast<uint32_t>(value));
    return (static_cast<uint64_t>(low) << 32) | high;
}

inline uint16_t loadBigEndian16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

inline uint32_t loadBigEndian32(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

inline uint64_t loadBigEndian64(const char* p)
{
    return (uint64_t{loadBigEndian32(p)} << 32) | loadBigEndian32(p + 4);
}

inline void storeBigEndian16(char* p, uint16_t v)
{
    p[0] = static_cast<char>(v >> 8);
    p[1] = static_cast<char>(v);
}

inline void storeBigEndian32(char* p, uint32_t v)
{
    p[0] = static_cast<char>(v >> 24);
    p[1] = static_cast<char>(v >> 16);
    p[2] = static_cast<char>(v >> 8);
    p[3] = static_cast<char>(v);
}

inline void storeBigEndian64(char* p, uint64_t v)
{
    storeBigEndian32(p, static_cast<uint32_t>(v >> 32));
    storeBigEndian32(p + 4, static_cast<uint32_t>(v));
}

} // namespace zolt
