// TEA rounds and the chaining with random prefix, salt and zero trailer.
#include "game/catalogue/TeaCipher.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <random>

namespace {

// Enciphers buffers of any length with a 16-round TEA block cipher in a chained mode.
// teaChainEncrypt lays out one byte holding the pad count, the pad, two salt bytes, the data and
// seven zero bytes, and links each 8-byte block to the one before. teaChainDecrypt walks the same
// layout through ChainReader and accepts the result only if the seven zeros come out. TeaEncrypt
// and TeaDecrypt wrap these two and return a length or -1. teaRandom supplies pad and salt, so
// equal inputs usually give different ciphertexts.
constexpr uint32_t kDelta = 0x9E3779B9u;
constexpr uint32_t kFinalSum = 0xE3779B90u; // kDelta * 16 modulo 2^32
constexpr int kRounds = 16;
constexpr int kSaltLength = 2;
constexpr int kTrailerLength = 7;

uint32_t readWord(const uint8_t* p)
{
    // The casts come before the shifts because a byte of 0x80 or more, promoted to int and shifted
    // by 24, would run into the sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void writeWord(uint32_t v, uint8_t* p)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Works byte by byte at equal positions, so out may be one of the inputs; teaChainEncrypt relies
// on that.
void xorBlock(const uint8_t* a, const uint8_t* b, uint8_t* out)
{
    for (int i = 0; i < 8; ++i) out[i] = a[i] ^ b[i];
}

// Pad count that makes 1 + p + salt + n + trailer a multiple of 8.
int padCount(int n)
{
    // For n = 5 the fixed parts and data make 15 bytes, so the pad is 1 and the total 16. The
    // outer modulo turns 8 into 0 when nothing is missing, as for n = 6, and keeps the count
    // within three bits.
    return (8 - ((n + 1 + kSaltLength + kTrailerLength) % 8)) % 8;
}

// Deciphers the chained stream lazily, block by block, as bytes are asked for.
class ChainReader {
public:
    ChainReader(const uint8_t* data, int length, const uint8_t* key)
        : data_(data), length_(length), key_(key)
    {
    }

    // False when the stream would run past the ciphertext.
    bool next(uint8_t& byte)
    {
        // The next block is deciphered only when a byte of it is wanted, so the last block does
        // not trigger a read past the end.
        if (offset_ == 8) {
            if (!advance()) return false;
        }
        byte = plain_[offset_++];
        return true;
    }

    // Reads eight bytes without a length check; teaChainDecrypt has made sure of at least 16. It
    // has to run before firstByte() and next().
    bool start()
    {
        uint8_t mixed[8];
        TeaDecryptECB(data_, key_, mixed);
        std::memcpy(mixed_, mixed, 8);
        std::memcpy(plain_, mixed, 8); // the block before the first is zero
        std::memcpy(cipher_, data_, 8);
        blockStart_ = 0;
        offset_ = 0;
        return true;
    }

    uint8_t firstByte() const { return plain_[0]; }

private:
    bool advance()
    {
        int nextStart = blockStart_ + 8;
        if (nextStart + 8 > length_) return false;
        uint8_t cipher[8];
        std::memcpy(cipher, data_ + nextStart, 8);
        uint8_t input[8];
        // Undoes the chain in reverse order: remove the previous mixed block, decipher, then
        // remove the previous ciphertext block. mixed_ and cipher_ must still hold the previous
        // block's values up to those steps.
        xorBlock(cipher, mixed_, input);
        TeaDecryptECB(input, key_, mixed_);
        xorBlock(mixed_, cipher_, plain_);
        std::memcpy(cipher_, cipher, 8);
        blockStart_ = nextStart;
        offset_ = 0;
        return true;
    }

    const uint8_t* data_;
    int length_;
    const uint8_t* key_;
    // Copies of the current ciphertext block keep in-place deciphering safe: the output
    // overwrites the input behind the reader.
    uint8_t cipher_[8] = {};
    uint8_t mixed_[8] = {};
    uint8_t plain_[8] = {};
    int blockStart_ = 0;
    int offset_ = 8;
};

} // namespace

void TeaEncryptECB(const uint8_t* in8, const uint8_t* key16, uint8_t* out8)
{
    uint32_t y = readWord(in8), z = readWord(in8 + 4);
    const uint32_t k0 = readWord(key16), k1 = readWord(key16 + 4), k2 = readWord(key16 + 8),
                   k3 = readWord(key16 + 12);
    uint32_t sum = 0;
    for (int i = 0; i < kRounds; ++i) {
        sum += kDelta;
        // y is changed using z, then z using the new y, so deciphering has to undo z first. All
        // sums wrap modulo 2^32.
        y += ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
        z += ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
    }
    writeWord(y, out8);
    writeWord(z, out8 + 4);
}

void TeaDecryptECB(const uint8_t* in8, const uint8_t* key16, uint8_t* out8)
{
    uint32_t y = readWord(in8), z = readWord(in8 + 4);
    const uint32_t k0 = readWord(key16), k1 = readWord(key16 + 4), k2 = readWord(key16 + 8),
                   k3 = readWord(key16 + 12);
    // Starts from the sum that the last enciphering round used and subtracts after each round, so
    // every round sees the same sum as its counterpart.
    uint32_t sum = kFinalSum;
    for (int i = 0; i < kRounds; ++i) {
        z -= ((y << 4) + k2) ^ (y + sum) ^ ((y >> 5) + k3);
        y -= ((z << 4) + k0) ^ (z + sum) ^ ((z >> 5) + k1);
        sum -= kDelta;
    }
    writeWord(y, out8);
    writeWord(z, out8 + 4);
}

int teaChainEncryptedLength(int n)
{
    // The 10 is the pad-count byte, two salt bytes and seven zeros. For n = 7, rest is 1 and the
    // result is 7 + 18 - 1 = 24, which includes a pad of 7.
    int rest = (n + 10) % 8;
    return rest == 0 ? n + 10 : n + 18 - rest;
}

// out must not overlap data: the 3 to 10 bytes put in front of the data let the output overtake
// input that has not been read yet.
bool teaChainEncrypt(const uint8_t* data, int n, const uint8_t* key16, uint8_t* out, int& length)
{
    if (n < 0) return false;
    const int total = teaChainEncryptedLength(n);
    if (length < total) return false;
    const int pad = padCount(n);

    uint8_t prevCipher[8] = {};
    uint8_t prevMixed[8] = {};
    uint8_t block[8];
    int filled = 0;
    int written = 0;
    // Collects bytes and writes a block at every eighth. The total is a multiple of 8, so no
    // partial block remains after the last trailer byte.
    auto emit = [&](uint8_t byte) {
        block[filled++] = byte;
        if (filled < 8) return;
        uint8_t mixed[8];
        xorBlock(block, prevCipher, mixed);
        uint8_t cipher[8];
        TeaEncryptECB(mixed, key16, cipher);
        xorBlock(cipher, prevMixed, cipher);
        std::memcpy(out + written, cipher, 8);
        written += 8;
        // Both values feed the next block: the mixed block before enciphering and the finished
        // ciphertext. They start as zeros for the first block.
        std::memcpy(prevMixed, mixed, 8);
        std::memcpy(prevCipher, cipher, 8);
        filled = 0;
    };

    // The low three bits carry the pad count, the upper five are random.
    emit(uint8_t((teaRandom() & 0xF8) | pad));
    for (int i = 0; i < pad + kSaltLength; ++i) emit(uint8_t(teaRandom() & 0xFF));
    for (int i = 0; i < n; ++i) emit(data[i]);
    for (int i = 0; i < kTrailerLength; ++i) emit(0);
    length = written;
    return true;
}

bool teaChainDecrypt(const uint8_t* data, int n, const uint8_t* key16, uint8_t* out, int& length)
{
    if (n % 8 != 0 || n < 16) return false;
    ChainReader reader(data, n, key16);
    reader.start();
    const int pad = reader.firstByte() & 7;
    // With n = 16 and a pad of 1 this gives 5 bytes. A wrong key can yield a pad of 7 and so -1,
    // which the next test rejects.
    const int plainLength = n - pad - 10;
    if (plainLength < 0 || plainLength > length) return false;

    uint8_t byte;
    for (int i = 0; i < 1 + pad + kSaltLength; ++i) {
        if (!reader.next(byte)) return false;
    }
    for (int i = 0; i < plainLength; ++i) {
        if (!reader.next(byte)) return false;
        out[i] = byte;
    }
    for (int i = 0; i < kTrailerLength; ++i) {
        // The zeros are checked after the data has been written, so on failure out may hold
        // meaningless bytes while length keeps its old value.
        if (!reader.next(byte) || byte != 0) return false;
    }
    length = plainLength;
    return true;
}

int TeaEncrypt(const uint8_t* data, int n, const uint8_t* key16, uint8_t* out, int capacity)
{
    int length = capacity;
    return teaChainEncrypt(data, n, key16, out, length) ? length : -1;
}

int TeaDecrypt(const uint8_t* data, int n, const uint8_t* key16, uint8_t* out, int capacity)
{
    int length = capacity;
    // -1 rather than 0 marks failure, because an empty plaintext is a valid result of length 0.
    return teaChainDecrypt(data, n, key16, out, length) ? length : -1;
}

int teaRandom()
{
    static std::once_flag seeded;
    static uint32_t state = 0;
    std::call_once(seeded, [] {
        std::random_device device;
        auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        state = device() ^ uint32_t(ticks) ^ uint32_t(uint64_t(ticks) >> 32);
    });
    state = state * 214013u + 2531011u;
    // Takes the upper half of the state because the low bits of such a linear congruential
    // generator repeat with short periods.
    return int((state >> 16) & 0x7FFF);
}
