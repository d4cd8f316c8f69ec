// Wire types and the field head: tag and type in one byte, or two from tag 15 on.
#pragma once

#include <cstdint>

namespace zolt {

// The type codes are fixed by the wire format.
struct PaxType {
    static constexpr uint8_t Char = 0;
    static constexpr uint8_t Short = 1;
    static constexpr uint8_t Int32 = 2;
    static constexpr uint8_t Int64 = 3;
    static constexpr uint8_t Float = 4;
    static constexpr uint8_t Double = 5;
    static constexpr uint8_t String1 = 6;
    static constexpr uint8_t String4 = 7;
    static constexpr uint8_t Map = 8;
    static constexpr uint8_t List = 9;
    static constexpr uint8_t StructBegin = 10;
    static constexpr uint8_t StructEnd = 11;
    static constexpr uint8_t ZeroTag = 12;
    static constexpr uint8_t SimpleList = 13;
};

// The head's type, tag and length (1 or 2), the cursor left where it was.
template <typename Reader>
uint32_t peekHead(const Reader& reader, uint8_t& type, uint8_t& tag)
{
    unsigned char first;
    reader.peekBuf(&first, 1, 0);
    type = first & 0x0F;
    tag = first >> 4;
    if (tag < 15)
        return 1;
    reader.peekBuf(&tag, 1, 1);
    return 2;
}

template <typename Reader>
uint32_t readHead(Reader& reader, uint8_t& type, uint8_t& tag)
{
    const uint32_t length = peekHead(reader, type, tag);
    reader.skip(length);
    return length;
}

// Fills out with the head's bytes and returns their count.
inline uint32_t encodeHead(char* out, uint8_t type, uint8_t tag)
{
    if (tag < 15) {
        out[0] = static_cast<char>((tag << 4) | type);
        return 1;
    }
    out[0] = static_cast<char>(0xF0 | type);
    out[1] = static_cast<char>(tag);
    return 2;
}

template <typename Writer>
void writeHead(Writer& writer, uint8_t type, uint8_t tag)
{
    char head[2];
    writer.writeBuf(head, encodeHead(head, type, tag));
}

} // namespace zolt
