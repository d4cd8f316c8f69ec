// Exact bytes of the encoder and their decoding back: integer widths, heads, strings, lists.
#include "tests/game/protocol/CodecTestSupport.h"

#include "game/protocol/codec/PaxByteOrder.h"

#include <functional>
#include <map>

using namespace codec_test;

namespace {

// Checks the encoder byte for byte, then feeds most of the results back through the reader.
// Integer cases are kept as type-erased closures so that different C++ types can share one table
// and one loop. A head byte holds the tag in its high half and a type code in its low half, and
// later tests build on that to read strings, lists and maps. The last tests turn to the writers
// themselves: how the fixed one refuses data and how the growable one grows.
struct IntegerCase {
    std::string label;
    std::function<void(Output&)> write;
    std::function<int64_t(Input&)> readBack;
    int64_t value;
    std::string wire;
};

// T picks the write and read overloads, so the same number can be tried from several source types.
// Its int64_t copy is for comparison; uint32_t 0xFFFFFFFF becomes 4294967295 there, not -1.
template <typename T>
IntegerCase integerCase(const char* label, T value, std::initializer_list<int> wire)
{
    return {label, [value](Output& os) { os.write(value, 0); },
            [](Input& is) {
                T read{};
                is.read(read, 0, true);
                return static_cast<int64_t>(read);
            },
            static_cast<int64_t>(value), bytes(wire)};
}

TEST(PaxEncoding, IntegersTakeTheFewestBytesThatHoldThem)
{
    // Codes 0 to 3 stand for payloads of 1, 2, 4 and 8 bytes, and 0x0C is a zero with no payload.
    // Width follows the signed range, not the source type: uint16 65535 exceeds 32767 and so takes
    // four bytes, and uint32 0x80000000 takes eight because four would read back as negative.
    const IntegerCase cases[] = {
        integerCase("int8 0", int8_t{0}, {0x0C}),
        integerCase("int8 1", int8_t{1}, {0x00, 0x01}),
        integerCase("int16 127", int16_t{127}, {0x00, 0x7F}),
        integerCase("int16 128", int16_t{128}, {0x01, 0x00, 0x80}),
        integerCase("int32 0", int32_t{0}, {0x0C}),
        integerCase("int32 32767", int32_t{32767}, {0x01, 0x7F, 0xFF}),
        integerCase("int32 32768", int32_t{32768}, {0x02, 0x00, 0x00, 0x80, 0x00}),
        integerCase("int64 2^31-1", int64_t{2147483647}, {0x02, 0x7F, 0xFF, 0xFF, 0xFF}),
        integerCase("int64 2^31", int64_t{2147483648LL}, {0x03, 0, 0, 0, 0, 0x80, 0, 0, 0}),
        integerCase("uint32 0x7FFFFFFF", uint32_t{0x7FFFFFFF}, {0x02, 0x7F, 0xFF, 0xFF, 0xFF}),
        integerCase("uint32 0x80000000", uint32_t{0x80000000u}, {0x03, 0, 0, 0, 0, 0x80, 0, 0, 0}),
        integerCase("uint32 max", uint32_t{0xFFFFFFFFu}, {0x03, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
        integerCase("uint16 65535", uint16_t{65535}, {0x02, 0x00, 0x00, 0xFF, 0xFF}),
        integerCase("int8 -1", int8_t{-1}, {0x00, 0xFF}),
        integerCase("int16 -128", int16_t{-128}, {0x00, 0x80}),
        integerCase("int16 -129", int16_t{-129}, {0x01, 0xFF, 0x7F}),
        integerCase("int32 -32768", int32_t{-32768}, {0x01, 0x80, 0x00}),
        integerCase("int32 -32769", int32_t{-32769}, {0x02, 0xFF, 0xFF, 0x7F, 0xFF}),
        integerCase("int64 -2^31", int64_t{-2147483648LL}, {0x02, 0x80, 0x00, 0x00, 0x00}),
        integerCase("int64 -2^31-1", int64_t{-2147483649LL}, {0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF}),
        integerCase("int64 min", INT64_MIN, {0x03, 0x80, 0, 0, 0, 0, 0, 0, 0}),
        integerCase("bool true", true, {0x00, 0x01}),
        integerCase("bool false", false, {0x0C}),
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string wire = encode(c.write);
        EXPECT_EQ(hex(wire), hex(c.wire));
        Input is(wire.data(), static_cast<uint32_t>(wire.size()));
        EXPECT_EQ(c.readBack(is), c.value);
        // An equal value alone would not show a reader that stopped short or left payload bytes
        // behind.
        EXPECT_EQ(is.getReader().remaining(), 0u);
    }
}

TEST(PaxEncoding, NarrowWireValuesAreSignExtendedIntoWiderTargets)
{
    const std::string minusOne = bytes({0x00, 0xFF});
    int16_t s = 0;
    int32_t i = 0;
    int64_t l = 0;
    // Reading moves the cursor, so a fresh Input is built for each target width.
    Input(minusOne.data(), 2).read(s, 0, true);
    Input(minusOne.data(), 2).read(i, 0, true);
    Input(minusOne.data(), 2).read(l, 0, true);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(i, -1);
    EXPECT_EQ(l, -1);

    const std::string shortMin = bytes({0x01, 0x80, 0x00});
    // The payload 80 00 is the 16-bit minimum. Padding it with zero bits would give 32768 instead
    // of -32768.
    Input(shortMin.data(), 3).read(l, 0, true);
    EXPECT_EQ(l, -32768);

    // A bool reads any non-zero byte as true.
    const std::string seven = bytes({0x00, 0x07});
    bool flag = false;
    Input(seven.data(), 2).read(flag, 0, true);
    EXPECT_TRUE(flag);
}

TEST(PaxEncoding, HeadsTakeOneByteBelowTagFifteenAndTwoFromIt)
{
    // Tag 14 is E in the high half. F there means that the real tag follows in a byte of its own,
    // so 15 is the first tag to need two bytes. With the value 0 at tag 255, FC FF is head alone.
    EXPECT_EQ(hex(encode([](Output& os) { os.write(int8_t{1}, 14); })), "E0 01");
    EXPECT_EQ(hex(encode([](Output& os) { os.write(int8_t{1}, 15); })), "F0 0F 01");
    EXPECT_EQ(hex(encode([](Output& os) { os.write(int8_t{0}, 255); })), "FC FF");

    for (int tag : {0, 14, 15, 200, 255}) {
        SCOPED_TRACE(tag);
        // -5 fits one byte, so the head says Char for these tags although the source is an
        // int32_t.
        const std::string wire = encode([tag](Output& os) { os.write(int32_t{-5}, static_cast<uint8_t>(tag)); });
        Input is(wire.data(), static_cast<uint32_t>(wire.size()));
        uint8_t type = 99, found = 0;
        EXPECT_EQ(is.peekHead(type, found), tag < 15 ? 1u : 2u);
        EXPECT_EQ(type, zolt::PaxType::Char);
        EXPECT_EQ(found, tag);
        // Peeking must leave the cursor at the start, because the read below has to meet the same
        // head again.
        EXPECT_EQ(is.getReader().getCursor(), 0u);
        int32_t value = 0;
        is.read(value, static_cast<uint8_t>(tag), true);
        EXPECT_EQ(value, -5);
    }
}

TEST(PaxEncoding, StringsCarryAOneOrFourByteLength)
{
    struct Case {
        size_t length;
        // Head plus length field: 0x16 is tag 1 with a one-byte length, 0x17 is tag 1 with a
        // four-byte one. 255 is the last length that fits the short form, and 70000 is 00 01 11
        // 70, high byte first.
        std::string prefix;
    };
    const Case cases[] = {
        {0, bytes({0x16, 0x00})},
        {255, bytes({0x16, 0xFF})},
        {256, bytes({0x17, 0x00, 0x00, 0x01, 0x00})},
        {70000, bytes({0x17, 0x00, 0x01, 0x11, 0x70})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'a');
        // Multiplying by 7 runs through the byte values, zero included, so a string cut at a zero
        // byte would fail the comparison.
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>(i * 7);
        const std::string wire = encode([&](Output& os) { os.write(text, 1); });
        EXPECT_EQ(hex(wire.substr(0, c.prefix.size())), hex(c.prefix));
        EXPECT_EQ(wire.size(), c.prefix.size() + c.length);
        // Starts non-empty so that the zero-length case proves the old text is replaced.
        std::string back = "previous";
        Input is(wire.data(), static_cast<uint32_t>(wire.size()));
        is.read(back, 1, true);
        EXPECT_EQ(back, text);
    }
    // A literal is a string, not a bool.
    EXPECT_EQ(hex(encode([](Output& os) { os.write("ab", 0); })), "06 02 61 62");
}

TEST(PaxEncoding, ContainersCarryTheirCount)
{
    const std::vector<int8_t> raw = {1, -1, 0};
    // A byte list is stored raw: head 2D, a further head 00, the count 00 03, then one plain byte
    // per element. The zero therefore stays 00 and does not become 0C.
    EXPECT_EQ(hex(encode([&](Output& os) { os.write(raw, 2); })), "2D 00 00 03 01 FF 00");

    const std::vector<int32_t> numbers = {0, 300};
    // Other lists encode their elements as integers with tag 0: after the count 00 02, 0 is 0C and
    // 300 is 01 01 2C.
    EXPECT_EQ(hex(encode([&](Output& os) { os.write(numbers, 1); })), "19 00 02 0C 01 01 2C");

    const std::map<std::string, int32_t> map = {{"b", 2}, {"a", 1}};
    // Keys carry tag 0 and values tag 1, hence 06 for the key heads and 10 for the value heads.
    // std::map sorts its keys, so "a" comes first although "b" was listed first.
    EXPECT_EQ(hex(encode([&](Output& os) { os.write(map, 0); })), "08 00 02 06 01 61 10 01 06 01 62 10 02");

    std::vector<int8_t> rawBack;
    std::vector<int32_t> numbersBack;
    // The stale entry must be gone after the read, or the comparison with the source map fails.
    std::map<std::string, int32_t> mapBack = {{"stale", 9}};
    const std::string all = encode([&](Output& os) {
        os.write(map, 0);
        os.write(numbers, 1);
        os.write(raw, 2);
    });
    Input is(all.data(), static_cast<uint32_t>(all.size()));
    is.read(mapBack, 0, true);
    is.read(numbersBack, 1, true);
    is.read(rawBack, 2, true);
    EXPECT_EQ(mapBack, map);
    EXPECT_EQ(numbersBack, numbers);
    EXPECT_EQ(rawBack, raw);
}

TEST(PaxEncoding, GrowableWriterPutsAByteListMapValueOutElementByElement)
{
    const std::map<int32_t, std::vector<int8_t>> map = {{1, {0, 5}}};
    const std::string wire = encode([&](Output& os) { os.write(map, 0); });
    // The value list has head 19 and elements 0C and 00 05, where the fixed writer below gives
    // head 1D and the raw bytes 00 05.
    EXPECT_EQ(hex(wire), "08 00 01 00 01 19 00 02 0C 00 05");

    char fixed[64];
    zolt::PaxOutputStream<zolt::BufferWriterBuff> os(zolt::BufferWriterBuff(fixed, sizeof fixed));
    os.write(map, 0);
    EXPECT_EQ(hex(std::string(fixed, os.getWriter().getLength())), "08 00 01 00 01 1D 00 00 02 00 05");

    // The two forms differ in bytes but must decode to the same map, so the reader has to accept
    // both for a byte list.
    for (const std::string& form : {wire, std::string(fixed, os.getWriter().getLength())}) {
        std::map<int32_t, std::vector<int8_t>> back;
        Input is(form.data(), static_cast<uint32_t>(form.size()));
        is.read(back, 0, true);
        EXPECT_EQ(back, map);
    }
}

TEST(PaxEncoding, HtonllSwapsEachHalfAndExchangesThem)
{
    // The high half 01020304 becomes 04030201 and lands in the low half, which amounts to
    // reversing all eight bytes. Doing it twice gives the input back.
    EXPECT_EQ(zolt::pax_htonll(0x0102030405060708ULL), 0x0807060504030201ULL);
    EXPECT_EQ(zolt::pax_htonll(zolt::pax_htonll(0x1122334455667788ULL)), 0x1122334455667788ULL);
}

TEST(PaxEncoding, FixedWriterKeepsWhatItWroteWhenFull)
{
    char buffer[4];
    zolt::PaxOutputStream<zolt::BufferWriterBuff> os(zolt::BufferWriterBuff(buffer, sizeof buffer));
    os.write(int16_t{-300}, 0);
    // 40000 needs a head and four bytes, but one byte is left. The head alone would fit, so the
    // length staying at 3 shows that a failed write leaves no stray head behind.
    expectThrowWith<zolt::PaxNotEnoughBuff>([&] { os.write(int32_t{40000}, 1); }, "not enough buffer");
    EXPECT_EQ(os.getWriter().getLength(), 3u);
    EXPECT_EQ(hex(std::string(buffer, 3)), "01 FE D4");

    // The string would not fit the buffer either; getting the size error shows that the limit is
    // checked before the space.
    expectThrowWith<zolt::PaxDecodeInvalidValue>(
        [&] { os.write(std::string(zolt::kPaxMaxStringSize + 1, 'x'), 1); },
        "invalid string size, tag: 1, size: 104857601");
    EXPECT_EQ(os.getWriter().getLength(), 3u);
}

TEST(PaxEncoding, GrowableWriterDoublesWhatItNeeds)
{
    zolt::BufferWriter writer;
    const char one = 'x';
    writer.writeBuf(&one, 1);
    // A small first write gets 128 bytes, not twice its own size.
    EXPECT_EQ(writer.getCapacity(), 128u);
    std::string big(200, 'y');
    writer.writeBuf(big.data(), 200);
    // The need is the 1 byte held plus 200 new ones, so the capacity becomes 402.
    EXPECT_EQ(writer.getCapacity(), 2u * 201);
    EXPECT_EQ(writer.getLength(), 201u);
    EXPECT_EQ(std::string(writer.getBuffer() + 1, 200), big);
    // Growth must carry over what was written earlier.
    EXPECT_EQ(writer.getBuffer()[0], 'x');
}

} // namespace
