// The 12-byte header of a reply frame as the host delivers it, and the body length it allows.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kReplyHeaderSize = 12;
inline constexpr uint32_t kMaxReplyBodySize = 12288;

struct ReplyFrameHeader {
    uint32_t totalLength = 0; // the frame's length word
    uint32_t storedWord = 0;  // kept, given no meaning
    int32_t command = 0;      // request command + 2000
    uint32_t bodyLength = 0;  // 0 when the length word is impossible
};

// Reads the three big-endian words. The body is the length word minus 12 when that lies within
// 0..12288 and within the bytes actually received; otherwise it is empty, and the reply's
// handler fails to decode it. Missing header bytes read as zero.
ReplyFrameHeader readReplyFrameHeader(const uint8_t* frame, size_t received);
