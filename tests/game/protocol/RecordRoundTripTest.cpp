// Every record of the schema survives encoding and decoding with varied values, bare and framed,
// through both writers; a record added to the schema is covered here without a new line.
#include "tests/game/protocol/KessaHouseFill.h"
#include "tests/game/protocol/RecordTypes.h"

#include "game/protocol/messages/KessaHousePack.h"

#include <vector>

namespace {

template <typename Record>
class RecordRoundTrip : public ::testing::Test {};

TYPED_TEST_SUITE(RecordRoundTrip, AsTestTypes<KessaHouse::AllRecords>::type, RecordName);

TYPED_TEST(RecordRoundTrip, VariedValuesComeBackUnchanged)
{
    bool sawNonDefault = false;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        ValueSource values(seed);
        TypeParam record;
        values.fill(record);
        sawNonDefault = sawNonDefault || !(record == TypeParam{});

        std::vector<char> out(1 << 20);
        uint32_t len = static_cast<uint32_t>(out.size());
        ASSERT_EQ(KessaHouse::pack(record, out.data(), len), zolt::kPduOk);

        // The growable writer gives the same bytes as the fixed one.
        zolt::PaxOutputStream<zolt::BufferWriter> os;
        record.writeTo(os);
        ASSERT_EQ(std::string(os.getWriter().getBuffer(), os.getWriter().getLength()), std::string(out.data(), len));

        // Decoding into a record holding other values resets it first.
        TypeParam back;
        ValueSource(seed + 1000).fill(back);
        uint32_t inLen = len;
        ASSERT_EQ(KessaHouse::unpack(out.data(), inLen, back), zolt::kPduOk);
        EXPECT_TRUE(back == record);

        zolt::pdu_protocol_header header{};
        header.word7 = seed;
        uint32_t framedLen = static_cast<uint32_t>(out.size());
        ASSERT_EQ(KessaHouse::pack(record, out.data(), framedLen, &header), zolt::kPduOk);
        EXPECT_EQ(framedLen, len + zolt::kPduOverhead);
        TypeParam framed;
        zolt::pdu_protocol_header received{};
        char scratch[32];
        ASSERT_EQ(KessaHouse::unpack(out.data(), framedLen, framed, &received, scratch, sizeof scratch), zolt::kPduOk);
        EXPECT_TRUE(framed == record);
        EXPECT_EQ(received.word7, seed);
        EXPECT_EQ(received.length, framedLen);
    }
    // Records without fields have nothing to vary.
    TypeParam empty;
    if (!(empty == TypeParam{}))
        ADD_FAILURE() << "default records differ";
    zolt::PaxOutputStream<zolt::BufferWriter> os;
    empty.writeTo(os);
    if (os.getWriter().getLength() > 0) {
        EXPECT_TRUE(sawNonDefault) << "the filler never set a field";
    }
}

TYPED_TEST(RecordRoundTrip, ResetRestoresTheDefaults)
{
    TypeParam record;
    ValueSource(7).fill(record);
    record.resetDefault();
    EXPECT_TRUE(record == TypeParam{});
}

} // namespace
