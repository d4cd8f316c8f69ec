// One received reply frame as the dispatcher reads it: the bytes and the header's bookkeeping.
#pragma once

#include "game/protocol/ReplyFrame.h"

#include <array>
#include <cstdint>

struct ProtocolData {
    std::array<char, kReplyHeaderSize + kMaxReplyBodySize> buffer{};
    uint32_t bodyLength = 0; // 0 when the frame carried no body or an impossible length
    uint32_t bodyOffset = kReplyHeaderSize;
    uint32_t totalLength = 0;
    uint32_t storedWord = 0;
    int32_t command = 0; // request command + 2000
    int32_t extra = 0;   // always 0; handed on in ResponseInfo

    const char* body() const { return buffer.data() + bodyOffset; }
};

// Copies at most a whole frame's worth of `received` bytes and reads the header.
ProtocolData makeProtocolData(const uint8_t* frame, size_t received);
