// The reply frame header: three big-endian words and the body length they allow.
#include "game/protocol/ReplyFrame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds reply frames by hand and checks the header that readReplyFrameHeader gets from them. The
// declared total and the number of body bytes are separate arguments, so a frame can claim more
// than it delivers.
std::vector<uint8_t> replyFrame(uint32_t total, uint32_t word, uint32_t command, size_t bodyBytes)
{
    std::vector<uint8_t> frame = {
        uint8_t(total >> 24), uint8_t(total >> 16), uint8_t(total >> 8), uint8_t(total),
        uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word),
        uint8_t(command >> 24), uint8_t(command >> 16), uint8_t(command >> 8), uint8_t(command)};
    frame.resize(frame.size() + bodyBytes, 0x0C);
    return frame;
}

TEST(ReplyFrame, BodyLengthComesFromTheLengthWordWhenPossible)
{
    struct Case {
        const char* label;
        uint32_t total;
        size_t received; // body bytes actually delivered
        uint32_t body;
    };
    // The length word counts the 12 header bytes too, so 15 means a body of 3. The body length
    // falls back to 0 above 12288, below a total of 12, and when 112 is claimed but only 12 + 10
    // bytes arrived; the total is still reported as sent.
    const Case cases[] = {
        {"header only", 12, 0, 0},
        {"small body", 15, 3, 3},
        {"largest body", 12 + 12288, 12288, 12288},
        {"one above the limit", 12 + 12289, 12289, 0},
        {"length word below 12", 8, 0, 0},
        {"length word 0", 0, 4, 0},
        {"claims more than was received", 112, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto frame = replyFrame(c.total, 0xA1B2C3D4, 2101, c.received);
        const ReplyFrameHeader header = readReplyFrameHeader(frame.data(), frame.size());
        EXPECT_EQ(header.totalLength, c.total);
        EXPECT_EQ(header.storedWord, 0xA1B2C3D4u);
        EXPECT_EQ(header.command, 2101);
        EXPECT_EQ(header.bodyLength, c.body);
    }
}

TEST(ReplyFrame, AShortFrameReadsAsZeros)
{
    const uint8_t partial[] = {0x00, 0x00, 0x00, 0x20, 0x00};
    const ReplyFrameHeader header = readReplyFrameHeader(partial, sizeof partial);
    // The first four bytes complete the length word, 0x20, so it reads as 32 although the rest is
    // missing.
    EXPECT_EQ(header.totalLength, 32u);
    EXPECT_EQ(header.command, 0);
    EXPECT_EQ(header.bodyLength, 0u);
    EXPECT_EQ(readReplyFrameHeader(nullptr, 0).bodyLength, 0u);
}

} // namespace
