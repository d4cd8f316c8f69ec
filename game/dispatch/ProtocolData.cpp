// Building the dispatcher's record from received bytes.
#include "game/dispatch/ProtocolData.h"

#include <algorithm>
#include <cstring>

// Copies a received frame into a fixed-size record and fills its fields from the frame header.
// Bytes beyond the buffer are cut off.
ProtocolData makeProtocolData(const uint8_t* frame, size_t received)
{
    ProtocolData data;
    const size_t copied = std::min(received, data.buffer.size());
    if (frame && copied) std::memcpy(data.buffer.data(), frame, copied);
    // Parsed against the copied count, so the header is judged by what the buffer holds.
    const ReplyFrameHeader header = readReplyFrameHeader(frame, copied);
    data.totalLength = header.totalLength;
    data.storedWord = header.storedWord;
    data.command = header.command;
    data.bodyLength = header.bodyLength;
    data.bodyOffset = kReplyHeaderSize;
    return data;
}
