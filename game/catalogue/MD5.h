// MD5 digest (RFC 1321) that names cached files after their address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class MD5 {
public:
    MD5() = default;
    explicit MD5(const std::string& text);

    void update(const uint8_t* data, size_t length);
    void update(const std::string& text);
    MD5& finalize();
    // 32 lower-case hexadecimal digits; empty until finalize().
    std::string hexdigest() const;

private:
    void transform(const uint8_t block[64]);

    uint32_t state_[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    uint64_t bitCount_ = 0;
    uint8_t buffer_[64] = {};
    uint8_t digest_[16] = {};
    bool finalized_ = false;
};

std::string md5(const std::string& text);
