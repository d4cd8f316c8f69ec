// Header byte order and the mapping of codec failures to return codes.
#include "game/protocol/codec/PaxPdu.h"

#include "game/protocol/codec/PaxByteOrder.h"

namespace zolt {

// Writes exactly 23 bytes without a bounds check, so out must have room for them. The offsets
// follow the packed struct, and a length of 30 ends the header as 00 00 00 1E.
void encodePduHeader(const pdu_protocol_header& header, char* out)
{
    out[0] = static_cast<char>(header.byte0);
    storeBigEndian32(out + 1, header.word1);
    storeBigEndian16(out + 5, header.short5);
    storeBigEndian32(out + 7, header.word7);
    storeBigEndian32(out + 11, header.word11);
    out[15] = static_cast<char>(header.byte15);
    storeBigEndian16(out + 16, header.short16);
    out[18] = static_cast<char>(header.byte18);
    storeBigEndian32(out + 19, header.length);
}

// The offsets must mirror encodePduHeader(). It reads 23 bytes unconditionally; paxUnpackWith()
// checks the frame's minimum length before it calls.
pdu_protocol_header decodePduHeader(const char* in)
{
    pdu_protocol_header header;
    header.byte0 = static_cast<uint8_t>(in[0]);
    header.word1 = loadBigEndian32(in + 1);
    header.short5 = loadBigEndian16(in + 5);
    header.word7 = loadBigEndian32(in + 7);
    header.word11 = loadBigEndian32(in + 11);
    header.byte15 = static_cast<uint8_t>(in[15]);
    header.short16 = loadBigEndian16(in + 16);
    header.byte18 = static_cast<uint8_t>(in[18]);
    header.length = loadBigEndian32(in + 19);
    return header;
}

int32_t pduResultOf(const std::exception_ptr& failure)
{
    try {
        // Rethrowing lets the catch clauses sort the failure by type, the first match winning. The
        // pointer must not be null; the frame functions call this inside a handler, where
        // current_exception() is set. Anything else, such as std::bad_alloc, becomes kPduFailure.
        std::rethrow_exception(failure);
    } catch (const PaxNotEnoughBuff&) {
        return kPduNotEnoughBuffer;
    } catch (const PaxDecodeMismatch&) {
        return kPduMismatch;
    } catch (const PaxDecodeRequireNotExist&) {
        return kPduRequireNotExist;
    } catch (const PaxDecodeInvalidValue&) {
        return kPduInvalidLength;
    } catch (...) {
        return kPduFailure;
    }
}

} // namespace zolt
