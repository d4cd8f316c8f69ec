// Decoder behaviour on wrong, missing, unknown, truncated and hostile input, with the exact
// exception of each failure.
#include "tests/game/protocol/CodecTestSupport.h"

#include "game/protocol/messages/KessaHousePack.h"

#include <functional>
#include <map>
#include <type_traits>

using namespace codec_test;
using zolt::PaxType;

namespace {

// Feeds hand-built bytes to the decoder and pins down both the values read and the exact exception
// text on failure. Failure tables pair a wire with a read function; runFailures opens a new stream
// per case and passes the read to expectThrowWith. In a head byte the high four bits are the tag
// and the low four the type, so 0x31 is tag 3 with type 1. The exception hierarchy is asserted
// first, because the checks accept subclasses: a test naming a base type relies on these
// relations.
static_assert(std::is_base_of_v<std::runtime_error, zolt::PaxException>);
static_assert(std::is_base_of_v<zolt::PaxException, zolt::PaxDecodeException>);
static_assert(std::is_base_of_v<zolt::PaxDecodeException, zolt::PaxDecodeMismatch>);
static_assert(std::is_base_of_v<zolt::PaxDecodeException, zolt::PaxDecodeInvalidValue>);
static_assert(std::is_base_of_v<zolt::PaxDecodeException, zolt::PaxDecodeRequireNotExist>);
static_assert(std::is_base_of_v<zolt::PaxException, zolt::PaxNotEnoughBuff>);
static_assert(!std::is_base_of_v<zolt::PaxDecodeException, zolt::PaxNotEnoughBuff>);

// Reads the wire into a target of the case's type at the case's tag.
using ReadFn = std::function<void(Input&)>;

// Tag and flag are captured by value, since the returned function runs long after this call has
// ended. The value read is dropped; only the exception matters to the tables.
template <typename T>
ReadFn readAs(uint8_t tag, bool required = true)
{
    return [tag, required](Input& is) {
        T target{};
        is.read(target, tag, required);
    };
}

struct FailureCase {
    std::string label;
    std::string wire;
    ReadFn read;
    std::string message;
};

// A new stream per case keeps a cursor left in mid-field by one failure from affecting the next
// case.
template <typename E>
void runFailures(const std::vector<FailureCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Input is(c.wire.data(), static_cast<uint32_t>(c.wire.size()));
        expectThrowWith<E>([&] { c.read(is); }, c.message);
    }
}

// The type named in the text is the one the reader works with, not the target's: bool is read as
// Char, uint16 as Int32 and uint32 as Int64. Byte vectors have their own path and wording, and
// they report the inner head too: 0x3D 0x01 gives "type: 13, 1". The two skip cases call skipField
// directly, so they have no target to name.
TEST(PaxDecoding, EveryTargetNamesTheTypeItCouldNotRead)
{
    runFailures<zolt::PaxDecodeMismatch>({
        {"int8 from Short", bytes({0x31, 0x01, 0x00}), readAs<int8_t>(3), "read 'Char' type mismatch, tag: 3, get type: 1."},
        {"bool from Int32", bytes({0x32, 0, 0, 1, 0}), readAs<bool>(3), "read 'Char' type mismatch, tag: 3, get type: 2."},
        {"int16 from Int32", bytes({0x32, 0, 1, 0, 0}), readAs<int16_t>(3), "read 'Short' type mismatch, tag: 3, get type: 2."},
        {"int32 from Int64", bytes({0x33, 0, 0, 0, 1, 0, 0, 0, 0}), readAs<int32_t>(3), "read 'Int32' type mismatch, tag: 3, get type: 3."},
        {"uint16 from Int64", bytes({0x33, 0, 0, 0, 1, 0, 0, 0, 0}), readAs<uint16_t>(3), "read 'Int32' type mismatch, tag: 3, get type: 3."},
        {"int64 from String1", bytes({0x36, 0x00}), readAs<int64_t>(3), "read 'Int64' type mismatch, tag: 3, get type: 6."},
        {"uint32 from String1", bytes({0x36, 0x00}), readAs<uint32_t>(3), "read 'Int64' type mismatch, tag: 3, get type: 6."},
        {"string from Char", bytes({0x30, 0x41}), readAs<std::string>(3), "read 'string' type mismatch, tag: 3, get type: 0."},
        {"record from List", bytes({0x39, 0x0C}), readAs<KessaHouse::RoleWealthItem>(3), "read 'struct' type mismatch, tag: 3, get type: 9."},
        {"vector from Map", bytes({0x38, 0x0C}), readAs<std::vector<int32_t>>(3), "read 'vector' type mismatch, tag: 3, get type: 8."},
        {"vector from SimpleList", bytes({0x3D, 0x00, 0x00, 0x01, 0x07}), readAs<std::vector<int32_t>>(3), "read 'vector' type mismatch, tag: 3, get type: 13."},
        {"record vector from SimpleList", bytes({0x3D, 0x00, 0x0C}), readAs<std::vector<KessaHouse::HotInfo>>(3), "read 'vector' type mismatch, tag: 3, get type: 13."},
        {"bytes from String1", bytes({0x36, 0x00}), readAs<std::vector<int8_t>>(3), "type mismatch, tag: 3, type: 6"},
        {"bytes with a Short inner head", bytes({0x3D, 0x01, 0x0C}), readAs<std::vector<int8_t>>(3), "type mismatch, tag: 3, type: 13, 1"},
        {"map from List", bytes({0x39, 0x0C}), readAs<std::map<int32_t, int32_t>>(3), "read 'map' type mismatch, tag: 3, get type: 9."},
        {"skip of a type code above 13", bytes({0x0E, 0x1C}), [](Input& is) { is.skipField(); }, "skipField with invalid type, type value:14."},
        {"skip of a SimpleList with a Short inner head", bytes({0x0D, 0x01, 0x1C}), [](Input& is) { is.skipField(); }, "skipField with invalid type, type value: 13, 1."},
    });
}

// Absence has several causes here: the input ends, a larger tag comes first (0x50 is tag 5 while 4
// is wanted), or a record end, 0x0B, stops the search. The last case finds its list, but the count
// is itself a required field at tag 0, so the error names tag 0.
TEST(PaxDecoding, RequiredAbsentFieldsThrowWithTheirTag)
{
    // The 8-bit reader's text ends with a full stop, the others' do not.
    runFailures<zolt::PaxDecodeRequireNotExist>({
        {"int8 on empty", "", readAs<int8_t>(4), "require field not exist, tag: 4."},
        {"bool behind a larger tag", bytes({0x50, 0x01}), readAs<bool>(4), "require field not exist, tag: 4."},
        {"int32 on empty", "", readAs<int32_t>(4), "require field not exist, tag: 4"},
        {"int64 at a record end", bytes({0x0B}), readAs<int64_t>(0), "require field not exist, tag: 0"},
        {"string", bytes({0x0C}), readAs<std::string>(1), "require field not exist, tag: 1"},
        {"record", "", readAs<KessaHouse::HotInfo>(2), "require field not exist, tag: 2"},
        {"vector", "", readAs<std::vector<int64_t>>(2), "require field not exist, tag: 2"},
        {"map", "", readAs<std::map<int32_t, int32_t>>(2), "require field not exist, tag: 2"},
        {"list without its count", bytes({0x09}), readAs<std::vector<int64_t>>(0), "require field not exist, tag: 0"},
    });
}

// An optional read that finds nothing leaves its target alone instead of resetting it, so callers
// preset their defaults. The search only moves forward, which is why fields are read in ascending
// tag order.
TEST(PaxDecoding, OptionalAbsentFieldsKeepTheTargetsValue)
{
    const std::string wire = bytes({0x00, 0x05, 0x50, 0x07}); // tags 0 and 5
    Input is(wire.data(), static_cast<uint32_t>(wire.size()));
    int32_t first = 0, absent = 42;
    std::string text = "kept";
    std::vector<int32_t> list = {9};
    is.read(first, 0, true);
    is.read(absent, 1, false);
    is.read(text, 2, false);
    is.read(list, 3, false);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(absent, 42);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(list, std::vector<int32_t>{9});
    // The scan stopped at tag 5 without consuming it.
    int8_t last = 0;
    is.read(last, 5, true);
    EXPECT_EQ(last, 7);
}

// The claimed size 0x06400000 is 104857600, exactly 100 MiB. That is still within the string
// limit, so the string fails on the bytes available; one more, 104857601, is refused as a size in
// the last table row.
TEST(PaxDecoding, LengthsAreCheckedBeforeAnythingIsAllocated)
{
    // A 20-byte body claiming a 100 MiB string, list or byte list.
    const std::string hugeString = bytes({0x07, 0x06, 0x40, 0x00, 0x00}) + std::string(15, 'x');
    std::string text;
    Input stringInput(hugeString.data(), 20);
    expectThrowWith<zolt::PaxDecodeException>([&] { stringInput.read(text, 0, true); },
                                              "buffer overflow when peekBuf, over 20.");
    // A string may have a small built-in capacity even when empty, hence a bound here rather than
    // zero as for the vectors.
    EXPECT_LT(text.capacity(), 100u);

    const std::string hugeBytes = bytes({0x0D, 0x00, 0x02, 0x06, 0x40, 0x00, 0x00}) + std::string(13, 'x');
    Input bytesInput(hugeBytes.data(), 20);
    std::vector<int8_t> raw;
    expectThrowWith<zolt::PaxDecodeInvalidValue>([&] { bytesInput.read(raw, 0, true); },
                                                 "invalid size, tag: 0, type: 13, 0, size: 104857600");
    EXPECT_EQ(raw.capacity(), 0u);

    // The count of 4 fits the 6 byte buffer as a whole, but only 2 bytes are left after the heads,
    // so the failure comes from the copy and not from the size check.
    const std::string shortBytes = bytes({0x0D, 0x00, 0x00, 0x04, 0x01, 0x02});
    Input shortInput(shortBytes.data(), static_cast<uint32_t>(shortBytes.size()));
    expectThrowWith<zolt::PaxDecodeException>([&] { shortInput.read(raw, 0, true); },
                                              "buffer overflow when peekBuf, over 6.");
    EXPECT_EQ(raw.capacity(), 0u);

    // The second row has a count of 5 in a 5 byte buffer with 2 bytes left, so the count must be
    // held against what remains and not against the total. The map count 0x1000 is 4096.
    runFailures<zolt::PaxDecodeInvalidValue>({
        {"list count above the buffer", bytes({0x09, 0x02, 0x7F, 0xFF, 0xFF, 0xFF}),
         readAs<std::vector<KessaHouse::Protocol_RoleInfo>>(0), "invalid size, tag: 0, type: 9, size: 2147483647"},
        {"list count above what remains", bytes({0x19, 0x00, 0x05, 0x0C, 0x0C}),
         readAs<std::vector<int32_t>>(1), "invalid size, tag: 1, type: 9, size: 5"},
        {"map count above the buffer", bytes({0x08, 0x01, 0x10, 0x00}),
         readAs<std::map<int32_t, int32_t>>(0), "invalid map, tag: 0, size: 4096"},
        {"string above 100 MiB", bytes({0x07, 0x06, 0x40, 0x00, 0x01}), readAs<std::string>(0),
         "invalid string size, tag: 0, size: 104857601"},
    });
}

// The map head is followed by a count of 2, then two pairs with the key at tag 0 and the value at
// tag 1. Both keys are "k"; the 1 read first stays and the 2 is dropped.
TEST(PaxDecoding, DuplicateMapKeysKeepTheFirstValue)
{
    const std::string wire = bytes({0x08, 0x00, 0x02, 0x06, 0x01, 'k', 0x10, 0x01, 0x06, 0x01, 'k', 0x10, 0x02});
    Input is(wire.data(), static_cast<uint32_t>(wire.size()));
    std::map<std::string, int32_t> map;
    is.read(map, 0, true);
    EXPECT_EQ(map, (std::map<std::string, int32_t>{{"k", 1}}));
}

// An old reader must get past fields it does not know, or a newer server would break it. The
// extras lie both inside the nested role and after the last known field of the reply.
TEST(PaxDecoding, UnknownFieldsAreSkippedInNestedRecordsAndAtTopLevel)
{
    KessaHouse::Protocol_RoleInfo role;
    role.uid = 77;
    role.nickname = "小明";
    role.finery = {{{}, 0, 10234, 0}};
    KessaHouse::RoleWealth wealth;
    wealth.items = {{{}, 1, 500}};

    // A newer server: the role carries fields 15 to 22, the reply a field 9.
    const std::string wire = encode([&](Output& os) {
        os.write(int8_t{0}, 0);
        // The role is opened and closed by hand because the extra fields must come before its
        // StructEnd; writing it as one value would leave no place for them.
        os.writeHead(PaxType::StructBegin, 1);
        role.writeTo(os);
        os.write(std::string(300, 'z'), 15);
        os.write(std::vector<KessaHouse::HotInfo>{{{}, 1, 2}}, 16);
        os.write(std::map<int32_t, std::string>{{1, "a"}}, 20);
        os.write(std::vector<int8_t>{1, 2, 3}, 21);
        os.write(int64_t{1} << 40, 22);
        os.writeHead(PaxType::StructEnd, 0);
        os.write(wealth, 2);
        os.write(std::string("later"), 9);
    });
    KessaHouse::S2C_LoadRole reply;
    uint32_t length = static_cast<uint32_t>(wire.size());
    ASSERT_EQ(KessaHouse::unpack(wire.data(), length, reply), 0);
    EXPECT_EQ(reply.role, role);
    EXPECT_EQ(reply.wealth, wealth);
}

// The string head 0x17 claims 0x100 = 256 bytes and only two follow. To look for tag 2 the reader
// has to skip that string, and the overrun on the way counts as an absent field, not as an error,
// so later keeps -9.
TEST(PaxDecoding, ATruncatedBufferMakesLaterOptionalFieldsAbsent)
{
    // Tag 0, then a string at tag 1 whose bytes were cut off.
    const std::string wire = bytes({0x00, 0x03, 0x17, 0x00, 0x00, 0x01, 0x00, 'a', 'b'});
    Input is(wire.data(), static_cast<uint32_t>(wire.size()));
    int32_t first = 0, later = -9;
    is.read(first, 0, true);
    is.read(later, 2, false);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(later, -9);

    // A reply cut between its fields keeps the defaults of the missing optional ones.
    KessaHouse::S2C_UpdateRoleNote note;
    // 0x0C is a zero at tag 0 with no payload, and 0x10 0x07 is a 7 at tag 1. The input ends on a
    // field boundary, so balance simply stays 0.
    const std::string cut = bytes({0x0C, 0x10, 0x07});
    uint32_t length = static_cast<uint32_t>(cut.size());
    ASSERT_EQ(KessaHouse::unpack(cut.data(), length, note), 0);
    EXPECT_EQ(note.value1, 7);
    EXPECT_EQ(note.balance, 0);
}

// A failed read or skip must leave the cursor where the payload starts. The string length
// 0xFFFFFFF0 would be -16 as a signed number, and adding that to the cursor would send it
// backwards.
TEST(PaxDecoding, ReadingPastTheEndThrowsAndNeverMovesTheCursorBack)
{
    const std::string wire = bytes({0x07, 0xFF, 0xFF, 0xFF, 0xF0, 'a'});
    Input is(wire.data(), static_cast<uint32_t>(wire.size()));
    uint8_t type, tag;
    is.readHead(type, tag);
    expectThrowWith<zolt::PaxDecodeException>([&] { is.skipField(type); },
                                              "buffer overflow when peekBuf, over 6.");
    // One head byte and four length bytes were consumed; the skip itself moved nothing.
    EXPECT_EQ(is.getReader().getCursor(), 5u);

    const std::string shortInt = bytes({0x02, 0x01});
    Input truncated(shortInt.data(), 2);
    int32_t value = 0;
    expectThrowWith<zolt::PaxDecodeException>([&] { truncated.read(value, 0, true); },
                                              "buffer overflow when peekBuf, over 2.");
    // The head is consumed, but the single payload byte of the four an Int32 needs is not.
    EXPECT_EQ(truncated.getReader().getCursor(), 1u);

    char probe[4];
    zolt::BufferReader reader(wire.data(), 6);
    reader.skip(3);
    // In 32 bits, cursor 3 plus 0xFFFFFFFF plus 2 wraps round to 4, which would look like it fits
    // in 6 bytes. The next call wraps to 3 in the same way, with the huge number as the length.
    expectThrowWith<zolt::PaxDecodeException>([&] { reader.peekBuf(probe, 2, 0xFFFFFFFFu); },
                                              "buffer overflow when peekBuf, over 6.");
    expectThrowWith<zolt::PaxDecodeException>([&] { reader.peekBuf(probe, 0xFFFFFFFEu, 2); },
                                              "buffer overflow when peekBuf, over 6.");
    // Three bytes from cursor 3 end exactly at 6, the largest peek that is allowed, and peeking
    // does not advance the cursor.
    reader.peekBuf(probe, 3, 0);
    EXPECT_EQ(reader.getCursor(), 3u);
}

// Skipping nested values goes one level deeper per record or list, so a short input could demand
// unbounded depth. The limit stops it at 64, long before the 100000 levels built here.
TEST(PaxDecoding, NestingDeeperThanAnyRecordIsRefused)
{
    const std::string nestedStructs(100000, static_cast<char>(0x0A));
    std::string nestedLists;
    // Each round adds a list head and a count of 1, so the single element is the next list.
    for (int i = 0; i < 100000; ++i)
        nestedLists += bytes({0x09, 0x00, 0x01});
    for (const std::string* wire : std::initializer_list<const std::string*>{&nestedStructs, &nestedLists}) {
        Input is(wire->data(), static_cast<uint32_t>(wire->size()));
        expectThrowWith<zolt::PaxDecodeInvalidValue>([&] { is.skipField(); }, "struct nesting too deep, depth: 64.");
        Input again(wire->data(), static_cast<uint32_t>(wire->size()));
        // skipToTag reports the refusal as a tag not found, while skipField and skipToStructEnd
        // let the exception through.
        EXPECT_FALSE(again.skipToTag(1));
        Input structEnd(wire->data(), static_cast<uint32_t>(wire->size()));
        EXPECT_THROW(structEnd.skipToStructEnd(), zolt::PaxDecodeInvalidValue);
    }

    // Sixty nested records are still fine.
    std::string deep(60, static_cast<char>(0x0A));
    // Sixty ends close the sixty records in the first skipField; the extra one is a field of its
    // own for the second call, which leaves nothing unread.
    deep += std::string(61, static_cast<char>(0x0B));
    Input is(deep.data(), static_cast<uint32_t>(deep.size()));
    is.skipField();
    is.skipField();
    EXPECT_EQ(is.getReader().remaining(), 0u);
}

// The fields share tag 0 except for the last. A skip that is one byte too long or too short would
// take payload for a head, so arriving exactly at the end, and then at the 9 behind tag 1, proves
// the width of each type.
TEST(PaxDecoding, SkipFieldConsumesEveryWireType)
{
    const std::string wire = encode([](Output& os) {
        os.write(int8_t{1}, 0);
        os.write(int16_t{1000}, 0);
        os.write(int32_t{100000}, 0);
        os.write(int64_t{1} << 40, 0);
        // Float and Double are put together from a head and raw payload bytes, 4 and 8 of them.
        os.writeHead(PaxType::Float, 0);
        os.getWriter().writeBuf("\0\0\0\0", 4);
        os.writeHead(PaxType::Double, 0);
        os.getWriter().writeBuf("\0\0\0\0\0\0\0\0", 8);
        os.write(std::string(3, 's'), 0);
        // 300 does not fit the one-byte length of a short string, so this covers the form with a
        // four-byte length.
        os.write(std::string(300, 's'), 0);
        os.write(std::map<int32_t, std::string>{{1, "x"}, {2, "y"}}, 0);
        os.write(std::vector<std::string>{"a", "b"}, 0);
        os.write(KessaHouse::HotInfo{{}, 5, 6}, 0);
        os.write(int32_t{0}, 0);
        os.write(std::vector<int8_t>(10, 1), 0);
        os.write(int8_t{9}, 1);
    });
    Input is(wire.data(), static_cast<uint32_t>(wire.size()));
    ASSERT_FALSE(is.skipToTag(2));
    EXPECT_EQ(is.getReader().remaining(), 0u);
    Input again(wire.data(), static_cast<uint32_t>(wire.size()));
    int8_t last = 0;
    again.read(last, 1, true);
    EXPECT_EQ(last, 9);
}

} // namespace

namespace {

TEST(RecordDecoding, AbsentOptionalRecordsAndResultsKeepTheirDefaults)
{
    // A role reply with only its result: the role is the default one.
    KessaHouse::S2C_LoadRole loadRole;
    // Stale contents on purpose: unlike a bare optional read, unpacking must replace an absent
    // role with the default one, so neither the uid nor the three finery entries may survive.
    loadRole.role.uid = 99;
    loadRole.role.finery.resize(3);
    const std::string resultOnly = bytes({0x0C});
    uint32_t length = 1;
    ASSERT_EQ(KessaHouse::unpack(resultOnly.data(), length, loadRole), 0);
    EXPECT_TRUE(loadRole.role == KessaHouse::Protocol_RoleInfo{});
    EXPECT_TRUE(loadRole.wealth.items.empty());

    // A room reply without tag 2 has result 0; with it, the value sent.
    KessaHouse::S2C_LoadRoleRoom room;
    const std::string noResult = encode([](Output& os) {
        os.write(std::vector<int8_t>{}, 0);
        os.write(std::vector<KessaHouse::Protocol_FurnitureItem>{{{}, 0, 100200, 3, 4, 150, 7, 0, 0}}, 1);
    });
    length = static_cast<uint32_t>(noResult.size());
    ASSERT_EQ(KessaHouse::unpack(noResult.data(), length, room), 0);
    EXPECT_EQ(room.result, 0);
    ASSERT_EQ(room.items.size(), 1u);
    EXPECT_EQ(room.items[0].z100, 150);
    EXPECT_EQ(room.items[0].rotation, 7); // carried as sent; the room maps it to 2

    // 0x20 0x01 is a 1 at tag 2. It can simply be appended, because a bare top-level record has no
    // end mark.
    const std::string failed = noResult + bytes({0x20, 0x01});
    length = static_cast<uint32_t>(failed.size());
    ASSERT_EQ(KessaHouse::unpack(failed.data(), length, room), 0);
    EXPECT_EQ(room.result, 1);
}

} // namespace
