// The framing every record's pack and unpack functions offer: a 23-byte header between a start
// and an end byte, or the bare body; failures come back as return codes, never as exceptions.
#pragma once

#include "game/protocol/codec/BufferReader.h"
#include "game/protocol/codec/BufferWriterBuff.h"
#include "game/protocol/codec/MapBufferReader.h"
#include "game/protocol/codec/PaxException.h"
#include "game/protocol/codec/PaxInputStream.h"
#include "game/protocol/codec/PaxOutputStream.h"

#include <cstdint>
#include <exception>

namespace zolt {

// Multi-byte fields are big-endian on the wire; in this struct they are in host order. Only
// length means anything to us: the total frame length, start and end byte included, which
// pack fills in. The other fields travel unchanged.
#pragma pack(push, 1)
struct pdu_protocol_header {
    uint8_t byte0;
    uint32_t word1;
    uint16_t short5;
    uint32_t word7;
    uint32_t word11;
    uint8_t byte15;
    uint16_t short16;
    uint8_t byte18;
    uint32_t length;
};
#pragma pack(pop)
static_assert(sizeof(pdu_protocol_header) == 23);

enum PaxPduResult : int32_t {
    kPduOk = 0,
    kPduNotEnoughBuffer = -100,
    kPduMismatch = -101,
    kPduRequireNotExist = -103,
    kPduInvalidLength = -104,
    kPduMissingArgument = -105,
    kPduFailure = -1,
};

constexpr uint8_t kPduStartByte = 0x04;
constexpr uint8_t kPduEndByte = 0x05;
constexpr uint32_t kPduHeaderOffset = 1;
constexpr uint32_t kPduBodyOffset = 24;
// The start byte, the header and the end byte.
constexpr uint32_t kPduOverhead = 25;

void encodePduHeader(const pdu_protocol_header& header, char* out);
pdu_protocol_header decodePduHeader(const char* in);

// Turns whatever the codec raised into the frame functions' return codes.
int32_t pduResultOf(const std::exception_ptr& failure);

// Encodes into out, whose size len gives; on success len is the length written.
template <PaxStruct T>
int32_t paxPack(const T& record, char* out, uint32_t& len, const pdu_protocol_header* header)
{
    if (!out)
        return kPduMissingArgument;
    try {
        if (!header) {
            PaxOutputStream<BufferWriterBuff> os(BufferWriterBuff(out, len));
            record.writeTo(os);
            len = os.getWriter().getLength();
            return kPduOk;
        }
        if (len < kPduOverhead + 1)
            return kPduNotEnoughBuffer;
        PaxOutputStream<BufferWriterBuff> os(BufferWriterBuff(out + kPduBodyOffset, len - kPduBodyOffset));
        record.writeTo(os);
        const uint32_t body = os.getWriter().getLength();
        if (body > len - kPduOverhead)
            return kPduNotEnoughBuffer;
        pdu_protocol_header framed = *header;
        framed.length = body + kPduOverhead;
        out[0] = static_cast<char>(kPduStartByte);
        encodePduHeader(framed, out + kPduHeaderOffset);
        out[kPduBodyOffset + body] = static_cast<char>(kPduEndByte);
        len = framed.length;
        return kPduOk;
    } catch (...) {
        return pduResultOf(std::current_exception());
    }
}

// Decodes from in, whose length len gives. A framed input must carry its start and end bytes
// and a header length equal to len.
template <PaxStruct T, typename Reader>
int32_t paxUnpackWith(Reader reader, const char* in, uint32_t& len, T& record, pdu_protocol_header* header)
{
    if (!in)
        return kPduMissingArgument;
    try {
        if (!header) {
            reader.setBuffer(in, len);
        } else {
            if (len < kPduOverhead || static_cast<uint8_t>(in[0]) != kPduStartByte ||
                static_cast<uint8_t>(in[len - 1]) != kPduEndByte)
                return kPduInvalidLength;
            const pdu_protocol_header received = decodePduHeader(in + kPduHeaderOffset);
            if (received.length != len)
                return kPduInvalidLength;
            *header = received;
            reader.setBuffer(in + kPduBodyOffset, len - kPduOverhead);
        }
        PaxInputStream<Reader> is;
        is.getReader() = reader;
        record.readFrom(is);
        return kPduOk;
    } catch (...) {
        return pduResultOf(std::current_exception());
    }
}

template <PaxStruct T>
int32_t paxUnpack(const char* in, uint32_t& len, T& record, pdu_protocol_header* header)
{
    return paxUnpackWith(BufferReader(), in, len, record, header);
}

template <PaxStruct T>
int32_t paxUnpack(const char* in, uint32_t& len, T& record, pdu_protocol_header* header, char* scratch,
                  uint32_t scratchSize)
{
    MapBufferReader reader;
    reader.setScratch(scratch, scratchSize);
    return paxUnpackWith(reader, in, len, record, header);
}

} // namespace zolt
