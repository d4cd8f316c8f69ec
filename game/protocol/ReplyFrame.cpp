// Reply frame header parsing.
#include "game/protocol/ReplyFrame.h"

#include "game/protocol/codec/PaxByteOrder.h"

#include <cstring>

// Parses through a zeroed 12-byte local copy, so a short or null frame still gives defined words.
// A length word of 20 gives a body of 8 when 20 bytes arrived, and 0 when only 15 did.
ReplyFrameHeader readReplyFrameHeader(const uint8_t* frame, size_t received)
{
    char header[kReplyHeaderSize] = {};
    if (frame)
        std::memcpy(header, frame, received < kReplyHeaderSize ? received : kReplyHeaderSize);
    ReplyFrameHeader parsed;
    parsed.totalLength = zolt::loadBigEndian32(header);
    parsed.storedWord = zolt::loadBigEndian32(header + 4);
    parsed.command = static_cast<int32_t>(zolt::loadBigEndian32(header + 8));
    // Unsigned: a length word below 12 wraps and fails the bound.
    const uint32_t body = parsed.totalLength - kReplyHeaderSize;
    // Tested first because the unsigned subtraction would wrap for a short frame.
    const size_t receivedBody = received > kReplyHeaderSize ? received - kReplyHeaderSize : 0;
    if (body <= kMaxReplyBodySize && body <= receivedBody)
        parsed.bodyLength = body;
    return parsed;
}
