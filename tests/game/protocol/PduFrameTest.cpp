// The pack and unpack functions every record carries: exact frame bytes and every return code.
#include "tests/game/protocol/CodecTestSupport.h"

#include "game/protocol/messages/KessaHousePack.h"

using namespace codec_test;

namespace {

// Checks how records are packed into frames and unpacked again, down to the return code for each
// kind of bad input. A frame is a start byte 04, a 23-byte header, the encoded body and an end
// byte 05, which makes 25 bytes around the body. Passing a header selects the framed form; without
// one, pack and unpack handle the bare body. The length argument goes in as the buffer size and
// comes out of a successful pack as the bytes used, so tests set it again before reusing it.
zolt::pdu_protocol_header sampleHeader()
{
    zolt::pdu_protocol_header header{};
    // The values set before the length share no byte, so a swapped or misplaced field shows up in
    // the expected dump.
    header.byte0 = 0x11;
    header.word1 = 0x22334455;
    header.short5 = 0x6677;
    header.word7 = 0x8899AABB;
    header.word11 = 0xCCDDEEFF;
    header.byte15 = 0x01;
    header.short16 = 0x0203;
    header.byte18 = 0x04;
    header.length = 0xDEADBEEF; // pack replaces it
    return header;
}

TEST(PduFrame, PackWritesStartByteHeaderBodyAndEndByte)
{
    KessaHouse::C2S_LoadRole request;
    request.uid = 5;
    char out[64];
    uint32_t len = sizeof out;
    const zolt::pdu_protocol_header header = sampleHeader();
    ASSERT_EQ(KessaHouse::pack(request, out, len, &header), zolt::kPduOk);
    // 1 start byte, 23 header bytes, 2 body bytes (00 05) and 1 end byte. The same 27 appears as
    // 00 00 00 1B in the header, in place of the caller's length.
    EXPECT_EQ(len, 27u);
    EXPECT_EQ(hex(std::string(out, len)),
              "04 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 01 02 03 04 00 00 00 1B 00 05 05");

    KessaHouse::C2S_LoadRole back;
    zolt::pdu_protocol_header received{};
    ASSERT_EQ(KessaHouse::unpack(out, len, back, &received), zolt::kPduOk);
    EXPECT_EQ(back.uid, 5);
    EXPECT_EQ(received.word7, 0x8899AABBu);
    EXPECT_EQ(received.short16, 0x0203);
    EXPECT_EQ(received.length, 27u);

    char scratch[16];
    KessaHouse::C2S_LoadRole viaScratch;
    // Supplying a scratch buffer must not change the decoded result.
    ASSERT_EQ(KessaHouse::unpack(out, len, viaScratch, &received, scratch, sizeof scratch), zolt::kPduOk);
    EXPECT_EQ(viaScratch.uid, 5);
}

TEST(PduFrame, BareBodiesCarryNoFrame)
{
    KessaHouse::C2S_BuyLottery request;
    request.boxId = 300;
    char out[8];
    uint32_t len = sizeof out;
    ASSERT_EQ(KessaHouse::pack(request, out, len), zolt::kPduOk);
    EXPECT_EQ(hex(std::string(out, len)), "01 01 2C 1C"); // the purchase ID 0 as a bare head
    KessaHouse::C2S_BuyLottery back;
    ASSERT_EQ(KessaHouse::unpack(out, len, back), zolt::kPduOk);
    EXPECT_EQ(back.boxId, 300);
}

TEST(PduFrame, PackReportsABufferTooSmall)
{
    KessaHouse::C2S_LoadRole request;
    request.uid = 5; // two body bytes: a frame of 27
    const zolt::pdu_protocol_header header = sampleHeader();
    struct Case {
        uint32_t size;
        int32_t result;
    };
    // 25 bytes cover the frame but not the body, 26 lack just the end byte, and 27 fit exactly.
    for (const Case c : {Case{25, zolt::kPduNotEnoughBuffer}, Case{26, zolt::kPduNotEnoughBuffer},
                         Case{27, zolt::kPduOk}}) {
        SCOPED_TRACE(c.size);
        char out[27];
        uint32_t len = c.size;
        EXPECT_EQ(KessaHouse::pack(request, out, len, &header), c.result);
    }
    char tiny[1];
    uint32_t len = 1;
    // The bare body 00 05 needs two bytes.
    EXPECT_EQ(KessaHouse::pack(request, tiny, len), zolt::kPduNotEnoughBuffer);
    EXPECT_EQ(KessaHouse::pack(request, nullptr, len, &header), zolt::kPduMissingArgument);

    KessaHouse::C2S_LoginAndGetUid login;
    // One byte over the string limit. The 32-byte buffer is too small as well, yet the invalid
    // length is what gets reported.
    login.account = std::string(zolt::kPaxMaxStringSize + 1, 'a');
    char big[32];
    len = sizeof big;
    EXPECT_EQ(KessaHouse::pack(login, big, len), zolt::kPduInvalidLength);
}

TEST(PduFrame, UnpackReturnCodes)
{
    KessaHouse::C2S_LoadRole request;
    request.uid = 5;
    char frame[27];
    uint32_t len = sizeof frame;
    const zolt::pdu_protocol_header header = sampleHeader();
    ASSERT_EQ(KessaHouse::pack(request, frame, len, &header), zolt::kPduOk);
    const std::string good(frame, len);

    auto framed = [](std::string wire) {
        KessaHouse::C2S_LoadRole record;
        zolt::pdu_protocol_header received{};
        uint32_t length = static_cast<uint32_t>(wire.size());
        return KessaHouse::unpack(wire.data(), length, record, &received);
    };
    // Puts another body behind the first 24 bytes of the good frame and rewrites the big-endian
    // length at offsets 20 to 23. The frame checks then pass, and the result comes from decoding
    // the body.
    auto withBody = [&](const std::string& body) {
        std::string wire = good.substr(0, 24) + body + "\x05";
        const uint32_t total = static_cast<uint32_t>(wire.size());
        wire[20] = static_cast<char>(total >> 24);
        wire[21] = static_cast<char>(total >> 16);
        wire[22] = static_cast<char>(total >> 8);
        wire[23] = static_cast<char>(total);
        return wire;
    };

    std::string noStart = good;
    noStart[0] = 0x00;
    std::string noEnd = good;
    noEnd.back() = 0x00;
    std::string longerClaim = good;
    // Changes the low length byte from 27 to 28 while the frame stays 27 bytes long.
    longerClaim[23] = 28;

    struct Case {
        const char* label;
        std::string wire;
        int32_t result;
    };
    // The cut frame still ends in 05, so its 26 bytes fail against the 27 in the header, not for
    // lack of an end byte. In the body cases, 06 00 is an empty string where an integer belongs,
    // and 02 01 announces four payload bytes but brings one.
    const Case cases[] = {
        {"whole frame", good, zolt::kPduOk},
        {"shorter than 25 bytes", good.substr(0, 24), zolt::kPduInvalidLength},
        {"missing start byte", noStart, zolt::kPduInvalidLength},
        {"missing end byte", noEnd, zolt::kPduInvalidLength},
        {"header length disagrees", longerClaim, zolt::kPduInvalidLength},
        {"frame cut short", good.substr(0, 25) + "\x05", zolt::kPduInvalidLength},
        {"empty body: required uid absent", withBody(""), zolt::kPduRequireNotExist},
        {"uid of the wrong type", withBody(bytes({0x06, 0x00})), zolt::kPduMismatch},
        {"uid cut inside its payload", withBody(bytes({0x02, 0x01})), zolt::kPduFailure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(framed(c.wire), c.result);
    }

    KessaHouse::S2C_LoadFriendList list;
    // A list at tag 0 that claims 2147483647 elements and then ends. The count must be refused as
    // an invalid length.
    const std::string badCount = bytes({0x09, 0x02, 0x7F, 0xFF, 0xFF, 0xFF});
    len = static_cast<uint32_t>(badCount.size());
    EXPECT_EQ(KessaHouse::unpack(badCount.data(), len, list), zolt::kPduInvalidLength);
    EXPECT_EQ(KessaHouse::unpack(nullptr, len, list), zolt::kPduMissingArgument);
}

} // namespace
