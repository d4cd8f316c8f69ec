// Random and mutated input for every reply record, bare and framed: decoding must return a code,
// never crash or read outside the bytes it was given (run under the sanitizers with
// -DLUMICOT_SANITIZE=ON), and whatever decodes must encode and decode to the same record.
#include "tests/game/protocol/KessaHouseFill.h"
#include "tests/game/protocol/RecordTypes.h"

#include "game/protocol/messages/KessaHousePack.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kMutationsPerSeed = 150;

template <typename Record>
class DecodeFuzz : public ::testing::Test {};

TYPED_TEST_SUITE(DecodeFuzz, AsTestTypes<KessaHouse::ReplyRecords>::type, RecordName);

std::string encodeBare(const auto& record)
{
    zolt::PaxOutputStream<zolt::BufferWriter> os;
    record.writeTo(os);
    return std::string(os.getWriter().getBuffer(), os.getWriter().getLength());
}

std::string mutate(std::string wire, std::mt19937& random)
{
    auto pick = [&](size_t bound) { return bound ? random() % bound : 0; };
    const int edits = 1 + static_cast<int>(pick(4));
    for (int i = 0; i < edits; ++i) {
        switch (pick(6)) {
        case 0: // flip a byte
            if (!wire.empty())
                wire[pick(wire.size())] = static_cast<char>(random());
            break;
        case 1: // cut the tail
            wire.resize(pick(wire.size() + 1));
            break;
        case 2: // insert a hostile head
            wire.insert(pick(wire.size() + 1), 1,
                        static_cast<char>(std::array<int, 6>{0x0A, 0x09, 0x08, 0x07, 0x0D, 0xFF}[pick(6)]));
            break;
        case 3: // a huge length or count
            wire.insert(pick(wire.size() + 1), std::string("\x02\x7F\xFF\xFF\xFF", 5));
            break;
        case 4: // repeat a chunk
            if (!wire.empty()) {
                const size_t at = pick(wire.size());
                wire.insert(at, wire.substr(at, pick(16)));
            }
            break;
        default: // random bytes
            for (size_t n = pick(8); n > 0; --n)
                wire.insert(pick(wire.size() + 1), 1, static_cast<char>(random()));
        }
    }
    return wire;
}

bool isKnownResult(int32_t result)
{
    return result == zolt::kPduOk || result == zolt::kPduFailure || result == zolt::kPduMismatch ||
           result == zolt::kPduRequireNotExist || result == zolt::kPduInvalidLength;
}

// Decodes from a heap block of exactly the input's size, so any overread is outside it.
template <typename Record>
void decodeExactly(const std::string& wire, bool framed)
{
    auto exact = std::make_unique<char[]>(std::max<size_t>(wire.size(), 1));
    std::copy(wire.begin(), wire.end(), exact.get());
    Record record;
    zolt::pdu_protocol_header header{};
    uint32_t len = static_cast<uint32_t>(wire.size());
    const int32_t result = KessaHouse::unpack(exact.get(), len, record, framed ? &header : nullptr);
    ASSERT_TRUE(isKnownResult(result)) << result;
    if (result != zolt::kPduOk)
        return;
    const std::string again = encodeBare(record);
    Record reread;
    uint32_t againLen = static_cast<uint32_t>(again.size());
    ASSERT_EQ(KessaHouse::unpack(again.data(), againLen, reread), zolt::kPduOk);
    ASSERT_TRUE(reread == record);
}

TYPED_TEST(DecodeFuzz, MutatedBodiesNeverCrash)
{
    std::mt19937 random(20260101);
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        TypeParam record;
        ValueSource(seed).fill(record);
        const std::string valid = encodeBare(record);
        for (int i = 0; i < kMutationsPerSeed; ++i)
            decodeExactly<TypeParam>(mutate(valid, random), false);
    }
}

TYPED_TEST(DecodeFuzz, MutatedFramesNeverCrash)
{
    std::mt19937 random(4242);
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        TypeParam record;
        ValueSource(seed).fill(record);
        std::vector<char> out(1 << 18);
        uint32_t len = static_cast<uint32_t>(out.size());
        zolt::pdu_protocol_header header{};
        ASSERT_EQ(KessaHouse::pack(record, out.data(), len, &header), zolt::kPduOk);
        const std::string valid(out.data(), len);
        for (int i = 0; i < kMutationsPerSeed; ++i) {
            std::string wire = mutate(valid, random);
            // Keep the frame's bytes often enough that the body gets decoded.
            if (wire.size() >= zolt::kPduOverhead && random() % 2) {
                wire.front() = zolt::kPduStartByte;
                wire.back() = zolt::kPduEndByte;
                zolt::storeBigEndian32(wire.data() + 20, static_cast<uint32_t>(wire.size()));
            }
            decodeExactly<TypeParam>(wire, true);
        }
    }
}

TYPED_TEST(DecodeFuzz, RandomBytesNeverCrash)
{
    std::mt19937 random(777);
    for (int i = 0; i < 300; ++i) {
        std::string wire(random() % 64, '\0');
        for (char& c : wire)
            c = static_cast<char>(random());
        decodeExactly<TypeParam>(wire, false);
    }
}

} // namespace
