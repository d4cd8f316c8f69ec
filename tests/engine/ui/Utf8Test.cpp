// The UTF-8 helper: counting by lead byte, cutting on boundaries, cleaning hostile text.
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

namespace {

using namespace engine::ui;

// One character of each width: é (2 bytes), 请 (3), 😀 (4).
const std::string kMixed = "a\xC3\xA9\xE8\xAF\xB7\xF0\x9F\x98\x80z";

// The length comes from the first byte alone. Continuation bytes (0x80 to 0xBF) and bytes from
// 0xF8 up give 1, not 0, so a loop stepping by this value always advances. 0xC0 and 0xF7 still
// give 2 and 4 although no valid character starts with them; rejecting those is left to utf8Clean.
TEST(Utf8Test, SequenceLengthFollowsTheLeadByte)
{
    struct Case {
        unsigned char lead;
        std::size_t length;
    } cases[] = {{0x00, 1}, {'a', 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xC3, 2}, {0xDF, 2},
                 {0xE0, 3}, {0xE8, 3}, {0xEF, 3}, {0xF0, 4}, {0xF4, 4}, {0xF7, 4}, {0xF8, 1}, {0xFF, 1}};
    for (const Case& c : cases) EXPECT_EQ(utf8SequenceLength(c.lead), c.length) << std::hex << int(c.lead);
}

TEST(Utf8Test, CountsEveryWidthAsOneCharacter)
{
    EXPECT_EQ(utf8Length(""), 0u);
    // kMixed is 1 + 2 + 3 + 4 + 1 = 11 bytes, but five characters.
    EXPECT_EQ(utf8Length(kMixed), 5u);
    // The three-byte texts count one per Chinese character, as before.
    EXPECT_EQ(utf8Length("\xE8\xAF\xB7\xE8\xBE\x93\xE5\x85\xA5"), 3u);
    // Broken input still moves on: a stray continuation byte is one, a cut-off character is one.
    EXPECT_EQ(utf8Length("\x80\x80"), 2u);
    EXPECT_EQ(utf8Length("a\xE8\xAF"), 2u);
}

TEST(Utf8Test, CutsAtACharacterCount)
{
    struct Case {
        std::size_t count;
        std::string expected;
    } cases[] = {{0, ""},
                 {1, "a"},
                 {2, "a\xC3\xA9"},
                 {3, "a\xC3\xA9\xE8\xAF\xB7"},
                 {4, "a\xC3\xA9\xE8\xAF\xB7\xF0\x9F\x98\x80"},
                 {5, kMixed},
                 {50, kMixed}};
    // A count past the end, such as 50, returns the whole text.
    for (const Case& c : cases) EXPECT_EQ(utf8Prefix(kMixed, c.count), c.expected) << c.count;
}

TEST(Utf8Test, CutsAtAByteCountWithoutSplittingACharacter)
{
    // Byte offsets of the boundaries in kMixed: 0, 1, 3, 6, 10, 11.
    struct Case {
        std::size_t maxBytes;
        std::size_t keptBytes;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {7, 6}, {9, 6}, {10, 10}, {11, 11}, {99, 11}};
    // The cut falls on the last boundary at or below the limit. The four-byte character fills
    // bytes 6 to 9, so limits of 7 and 9 both fall back to 6, and only 10 keeps it.
    for (const Case& c : cases)
        EXPECT_EQ(utf8PrefixBytes(kMixed, c.maxBytes), kMixed.substr(0, c.keptBytes)) << c.maxBytes;
}

TEST(Utf8Test, PopBackRemovesOneWholeCharacter)
{
    std::string text = kMixed;
    const std::size_t lengths[] = {10, 6, 3, 1, 0};
    for (std::size_t length : lengths) {
        utf8PopBack(text);
        EXPECT_EQ(text, kMixed.substr(0, length));
    }
    // Popping an empty string must leave it empty.
    utf8PopBack(text);
    EXPECT_TRUE(text.empty());
    // A stray continuation byte goes alone, not with the character before it.
    std::string broken = "\xE8\xAF\xB7\x80";
    // The first three bytes already form a whole character, so 0x80 belongs to nothing. Stepping
    // back over continuation bytes to the nearest lead byte would wrongly remove all four.
    utf8PopBack(broken);
    EXPECT_EQ(broken, "\xE8\xAF\xB7");
}

TEST(Utf8Test, CleanKeepsGoodTextAndDropsWhatIsBrokenOrControl)
{
    // The control case passes a length of 8 because its embedded NUL would otherwise end the
    // string after "a". Literals are split before letters such as "a" and "c" because a hex escape
    // would take them in as further digits.
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    } cases[] = {
        {"plain text with every width", kMixed, kMixed},
        {"line feed and tab stay", "a\nb\tc", "a\nb\tc"},
        {"C0 controls, carriage return and DEL go", std::string("a\0b\x01\r\x1B\x7F" "c", 8), "abc"},
        {"C1 controls go, U+00A0 stays", "a\xC2\x80\xC2\x9F\xC2\xA0", "a\xC2\xA0"},
        {"stray continuation bytes", "\x80" "a\xBF", "a"},
        {"lead byte without its continuation", "\xE8\xAF" "a", "a"},
        {"cut off at the end", "a\xF0\x9F\x98", "a"},
        {"overlong slash and NUL", "\xC0\xAF\xC1\xBF\xE0\x80\xAF\xF0\x80\x80\xAF" "a", "a"},
        {"surrogate halves", "\xED\xA0\x80\xED\xBF\xBF" "a", "a"},
        {"past U+10FFFF", "\xF4\x90\x80\x80\xF5\x80\x80\x80\xFF" "a", "a"},
        {"last valid code points", "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF"},
        {"a good character right after a broken lead", "\xE8\xE8\xAF\xB7", "\xE8\xAF\xB7"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        std::string cleaned = utf8Clean(c.input);
        EXPECT_EQ(cleaned, c.expected) << c.what;
        // The check must agree with the cleaner: text is clean exactly when cleaning changes
        // nothing.
        EXPECT_EQ(utf8IsClean(c.input), c.input == c.expected) << c.what;
        // Dropping bytes brings their neighbours together, so the result is checked again.
        EXPECT_TRUE(utf8IsClean(cleaned)) << c.what;
    }
}

} // namespace
