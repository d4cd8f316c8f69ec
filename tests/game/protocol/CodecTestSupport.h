// Helpers the codec tests share: byte strings, encoding into a string, exception checks.
#pragma once

#include "game/protocol/codec/PaxInputStream.h"
#include "game/protocol/codec/PaxOutputStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace codec_test {

using Output = zolt::PaxOutputStream<zolt::BufferWriter>;
using Input = zolt::PaxInputStream<zolt::BufferReader>;

// Builds wire bytes from integer literals, captures what an encoder writes, and checks that a call
// throws the right exception with the right text. Values above 127 are narrowed to char, so 0xFF
// can be written as it stands.
inline std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

template <typename F>
std::string encode(F&& write)
{
    Output os;
    write(os);
    // The explicit length keeps zero bytes, which are common on the wire and would end a C string
    // early.
    return std::string(os.getWriter().getBuffer(), os.getWriter().getLength());
}

// The unsigned loop variable keeps the shift within 0 to 15: byte 0xA7 becomes "A7", and bytes are
// separated by single spaces.
inline std::string hex(const std::string& data)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : data) {
        if (!out.empty())
            out.push_back(' ');
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Runs f, expecting exactly exception E (or a subclass) with this message.
template <typename E, typename F>
void expectThrowWith(F&& f, const std::string& message)
{
    try {
        f();
        ADD_FAILURE() << "nothing thrown, expected: " << message;
    } catch (const E& e) {
        EXPECT_EQ(e.what(), message);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "other exception: " << e.what() << ", expected: " << message;
    }
}

} // namespace codec_test
