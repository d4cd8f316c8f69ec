// TEA block cipher (16 rounds, big-endian words) and the chained scheme that enciphers content files.
#pragma once

#include <cstddef>
#include <cstdint>

// One 8-byte block; `in8` and `out8` may be the same buffer.
void TeaEncryptECB(const uint8_t* in8, const uint8_t* key16, uint8_t* out8);
void TeaDecryptECB(const uint8_t* in8, const uint8_t* key16, uint8_t* out8);

// Length of the chained ciphertext of `n` plaintext bytes: a multiple of 8, at least 16.
int teaChainEncryptedLength(int n);

// Chained scheme: `length` carries the output capacity in and the output length out.
// Encipher refuses (false, nothing written) when the capacity is short; decipher rejects a
// wrong key, truncated or damaged input, or a plaintext longer than the capacity.
bool teaChainEncrypt(const uint8_t* data, int n, const uint8_t* key16, uint8_t* out, int& length);
bool teaChainDecrypt(const uint8_t* data, int n, const uint8_t* key16, uint8_t* out, int& length);

// The ciphertext length, or -1 when `capacity` is below teaChainEncryptedLength(n).
int TeaEncrypt(const uint8_t* data, int n, const uint8_t* key16, uint8_t* out, int capacity);
// The plaintext length, or -1 when the input is rejected.
int TeaDecrypt(const uint8_t* data, int n, const uint8_t* key16, uint8_t* out, int capacity);

// Random source of the padding: 0..32767, seeded once per process.
int teaRandom();
