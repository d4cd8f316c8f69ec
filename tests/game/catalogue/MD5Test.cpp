// The digest against the RFC 1321 test suite, incremental updates, and the unfinished state.
#include "game/catalogue/MD5.h"

#include <gtest/gtest.h>

namespace {

TEST(MD5Test, MatchesTheReferenceSuite)
{
    // The 62-character message leaves no room in its 64-byte block for the padding and length, and
    // the 80-digit one is longer than a block, so both need a second.
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (auto [text, digest] : cases) EXPECT_EQ(md5(text), digest) << text;
}

TEST(MD5Test, PiecewiseUpdatesEqualOneUpdate)
{
    const std::string text(200, 'x');
    MD5 pieces;
    // Makes 28 pieces of 7 bytes and a last one of 4. As 64 is no multiple of 7, pieces straddle
    // the block borders.
    for (size_t i = 0; i < text.size(); i += 7) pieces.update(text.substr(i, 7));
    EXPECT_EQ(pieces.finalize().hexdigest(), md5(text));
}

TEST(MD5Test, NoDigestBeforeFinalize)
{
    MD5 digest;
    digest.update("abc");
    // Asking too early gives an empty string and must not disturb the state: the digest below is
    // still that of "abc".
    EXPECT_EQ(digest.hexdigest(), "");
    EXPECT_EQ(digest.finalize().hexdigest(), "900150983cd24fb0d6963f7d28e17f72");
}

} // namespace
