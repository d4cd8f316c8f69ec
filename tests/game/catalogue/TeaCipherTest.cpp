// The block cipher, the chained scheme's lengths, rejection rules and randomness.
#include "game/catalogue/TeaCipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the block cipher alone and then the chained scheme built on it, mostly through the two
// helpers below. Encrypting sizes its buffer with teaChainEncryptedLength, and decrypting returns
// the plaintext length or -1 when the input is refused. The remaining tests call the functions
// directly where the capacity or a shared buffer matters.
const uint8_t kKey[16] = {'t', 'e', 's', 't', '-', 'k', 'e', 'y', '-', '0', '1', '2', '3', '4', '5', '6'};
const uint8_t kOtherKey[16] = {'o', 't', 'h', 'e', 'r', '-', 'k', 'e', 'y', '-', '6', '5', '4', '3', '2', '1'};

// Also checks on every use that the length returned by TeaEncrypt is the one predicted for the
// buffer.
std::vector<uint8_t> encrypt(const std::string& text, const uint8_t* key = kKey)
{
    std::vector<uint8_t> out(size_t(teaChainEncryptedLength(int(text.size()))));
    int length = TeaEncrypt(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()), key, out.data(),
                            int(out.size()));
    EXPECT_EQ(length, int(out.size()));
    return out;
}

// The buffer is as large as the cipher, which is enough because the plaintext is always shorter. A
// result of -1 is raised to 0 for the copy, so a refusal leaves the text empty.
int decrypt(const std::vector<uint8_t>& cipher, std::string& text, const uint8_t* key = kKey)
{
    std::vector<uint8_t> out(cipher.size());
    int length = TeaDecrypt(cipher.data(), int(cipher.size()), key, out.data(), int(out.size()));
    text.assign(out.begin(), out.begin() + std::max(length, 0));
    return length;
}

TEST(TeaCipherTest, BlockRoundTripsInPlaceAndChangesTheBlock)
{
    const uint8_t plain[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t block[8];
    std::copy(plain, plain + 8, block);
    // Source and target are the same block, so the cipher has to load its input before it writes.
    TeaEncryptECB(block, kKey, block);
    EXPECT_FALSE(std::equal(plain, plain + 8, block));
    TeaDecryptECB(block, kKey, block);
    EXPECT_TRUE(std::equal(plain, plain + 8, block));
}

TEST(TeaCipherTest, EncryptedLengthIsAWholeNumberOfBlocks)
{
    // The length is n + 10 rounded up to a multiple of 8: 6 gives 16 exactly, while 7 gives 17 and
    // so 24.
    const std::pair<int, int> cases[] = {{0, 16}, {6, 16}, {7, 24}, {14, 24}, {15, 32}, {100, 112}};
    for (auto [n, expected] : cases) EXPECT_EQ(teaChainEncryptedLength(n), expected) << n;
    for (int n = 0; n < 64; ++n) {
        int length = teaChainEncryptedLength(n);
        EXPECT_EQ(length % 8, 0);
        EXPECT_GE(length, n + 10);
        // Together with the lower bound this leaves eight possible values, just one of them a
        // multiple of 8, so the length is fully determined.
        EXPECT_LT(length, n + 18);
    }
}

TEST(TeaCipherTest, EveryLengthRoundTrips)
{
    std::string source;
    for (int n = 0; n < 70; ++n) {
        std::string text;
        EXPECT_EQ(decrypt(encrypt(source), text), n);
        EXPECT_EQ(text, source);
        // Grows after the checks, so the text has exactly n bytes in each round, and lengths 0 to
        // 69 meet every remainder of 8 repeatedly.
        source.push_back(char('A' + n % 26));
    }
}

TEST(TeaCipherTest, EmptyPlaintextGivesSixteenBytesAndZeroBack)
{
    std::vector<uint8_t> cipher = encrypt("");
    EXPECT_EQ(cipher.size(), 16u);
    std::string text = "unchanged";
    // Zero is a success here and must stay distinct from the -1 of a refusal.
    EXPECT_EQ(decrypt(cipher, text), 0);
    EXPECT_TRUE(text.empty());
}

TEST(TeaCipherTest, TwoEncryptionsDifferAndBothDecipher)
{
    const std::string text = R"({"version": 3, "decoration": []})";
    std::vector<uint8_t> first = encrypt(text), second = encrypt(text);
    // Random filler goes into each encryption, so equal texts do not give equal ciphers.
    EXPECT_NE(first, second);
    std::string a, b;
    EXPECT_EQ(decrypt(first, a), int(text.size()));
    EXPECT_EQ(decrypt(second, b), int(text.size()));
    EXPECT_EQ(a, text);
    EXPECT_EQ(b, text);
}

TEST(TeaCipherTest, WrongKeyAndDamagedInputAreRejected)
{
    const std::string text = "a content file of some length, long enough for several blocks";
    std::vector<uint8_t> cipher = encrypt(text);
    std::string out;
    EXPECT_EQ(decrypt(cipher, out, kOtherKey), -1);

    // The 61 bytes of text make 72 of cipher. Cutting 8 leaves 64, still whole blocks, so the
    // length alone cannot reveal the loss.
    std::vector<uint8_t> truncated(cipher.begin(), cipher.end() - 8);
    EXPECT_EQ(decrypt(truncated, out), -1);
    // 69 bytes are not a whole number of blocks.
    std::vector<uint8_t> ragged(cipher.begin(), cipher.end() - 3);
    EXPECT_EQ(decrypt(ragged, out), -1);
    // One block is below the 16 bytes that even an empty text needs.
    std::vector<uint8_t> tooShort(cipher.begin(), cipher.begin() + 8);
    EXPECT_EQ(decrypt(tooShort, out), -1);
    std::vector<uint8_t> damaged = cipher;
    // One flipped bit in the last block is enough for a refusal.
    damaged.back() ^= 0x40;
    EXPECT_EQ(decrypt(damaged, out), -1);
}

TEST(TeaCipherTest, DecryptRejectsAPlaintextLongerThanTheCapacity)
{
    std::vector<uint8_t> cipher = encrypt("twelve bytes");
    // One byte less than the twelve of the text.
    std::vector<uint8_t> out(11);
    EXPECT_EQ(TeaDecrypt(cipher.data(), int(cipher.size()), kKey, out.data(), int(out.size())), -1);
}

TEST(TeaCipherTest, DecipheringInPlaceGivesThePlaintext)
{
    const std::string text = "deciphered into the buffer it was read into, as the file reader does";
    std::vector<uint8_t> buffer = encrypt(text);
    // Input and output overlap completely, so no step may rely on cipher bytes that have already
    // been overwritten.
    int length = TeaDecrypt(buffer.data(), int(buffer.size()), kKey, buffer.data(), int(buffer.size()));
    ASSERT_EQ(length, int(text.size()));
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + length), text);
}

TEST(TeaCipherTest, EncryptRefusesAShortCapacityWithoutWriting)
{
    const std::string text = "seven!!";
    // Seven bytes need 24, so 23 is one too few. The fill value makes any stray write visible.
    std::vector<uint8_t> out(23, 0xAB);
    EXPECT_EQ(TeaEncrypt(reinterpret_cast<const uint8_t*>(text.data()), int(text.size()), kKey, out.data(),
                         int(out.size())),
              -1);
    EXPECT_EQ(out, std::vector<uint8_t>(23, 0xAB));
}

TEST(TeaCipherTest, RandomStaysInFifteenBits)
{
    bool varied = false;
    int first = teaRandom();
    for (int i = 0; i < 1000; ++i) {
        int value = teaRandom();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
        // Guards against a generator that stays in range by returning one constant.
        varied = varied || value != first;
    }
    EXPECT_TRUE(varied);
}

} // namespace
