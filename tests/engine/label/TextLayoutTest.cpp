// Line breaking rules with a fixed-advance measure and with the real font.
#include "engine/label/FontCache.h"
#include "engine/label/TextLayout.h"
#include "engine/label/TextRasterizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kFont = LUMICOT_SOURCE_DIR "/content/userinterface/font/FZY4JW--GB1-0.TTF";

// Sets only the font and its size and leaves the width limit, box and alignment at their defaults,
// so the text is laid out without wrapping.
engine::TextStyle plain(const std::string& font, int size)
{
    engine::TextStyle style;
    style.fontFile = font;
    style.fontSize = size;
    return style;
}

// Every code point is 10 pixels wide.
int tenPerCharacter(const std::string& text)
{
    // Counts decoded code points and not bytes, so a Chinese character of three bytes is as wide
    // as a Latin letter. A limit of 30 then means three characters, which lets the expected lines
    // be worked out by hand.
    return int(engine::decodeUtf8(text).size()) * 10;
}

// One row of the table: the text, the limit and the lines it must break into. The name becomes
// part of the test's name, so it must be unique and hold only letters and digits. A maxWidth of 0
// means no limit.
struct WrapCase {
    const char* name;
    std::string text;
    int maxWidth;
    std::vector<std::string> lines;
};

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, BreaksWhereAllowed)
{
    const WrapCase& c = GetParam();
    EXPECT_EQ(engine::wrapText(c.text, c.maxWidth, tenPerCharacter), c.lines);
}

// Limits are inclusive: "one two" is 70 wide and fits 70. With a limit of 20, "你好" would fit, but
// the comma may not start a line, so 好 moves down with it. With 30, "ab（" would fit, but an
// opening bracket may not end a line. With 50, "使用Mivo" needs 60, so the Latin word moves down
// whole, and "Mivo号" fills the 50. A character wider than the limit still gets a line to itself,
// so wrapping always advances.
INSTANTIATE_TEST_SUITE_P(
    Rules, WrapTest,
    ::testing::Values(
        WrapCase{"NoLimitKeepsNewlinesOnly", "one two\nthree", 0, {"one two", "three"}},
        WrapCase{"WordsWrapAtSpaces", "one two three", 70, {"one two", "three"}},
        WrapCase{"SpacesAtABreakAreDropped", "one   two", 40, {"one", "two"}},
        WrapCase{"LongWordBreaksInside", "abcdefghij", 40, {"abcd", "efgh", "ij"}},
        WrapCase{"CjkBreaksBetweenAnyCharacters", "感谢使用本游戏", 30, {"感谢使", "用本游", "戏"}},
        WrapCase{"ClosingPunctuationStaysWithItsCharacter", "你好，世界", 20, {"你", "好，", "世界"}},
        WrapCase{"OpeningPunctuationMovesWithTheNext", "ab（字）", 30, {"ab", "（字）"}},
        WrapCase{"LatinInsideCjk", "使用Mivo号码", 50, {"使用", "Mivo号", "码"}},
        WrapCase{"EmptyLinesSurvive", "a\n\nb", 100, {"a", "", "b"}},
        WrapCase{"OneCharacterWiderThanTheLimit", "字字", 5, {"字", "字"}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST(TextLayoutTest, MalformedUtf8BecomesReplacementCharacters)
{
    // The literal is split because a hex escape takes as many hex digits as follow, and the letter
    // b would be read as part of \xB8.
    std::vector<char32_t> codes = engine::decodeUtf8(std::string("a\xE4\xB8") + "b");
    // E4 opens a three-byte sequence that b cuts short. Each of the two stray bytes becomes its
    // own U+FFFD, and decoding picks up again at b without losing it.
    EXPECT_EQ(codes, (std::vector<char32_t>{'a', 0xFFFD, 0xFFFD, 'b'}));
}

TEST(TextRasterizerTest, LongChineseTextMakesSeveralLinesWithinTheWidth)
{
    engine::TextStyle style;
    style.fontFile = kFont;
    style.fontSize = 28;
    style.maxLineWidth = 300;
    const std::string text = "感谢使用Lumicot。请反馈使用中的意见和问题，谢谢。（10-1000个字符）";
    engine::RasterizedText result = engine::rasterizeText(text, style);
    // The image is dereferenced below, so a null one has to end the test here.
    ASSERT_NE(result.image, nullptr);
    EXPECT_GE(result.lines.size(), 3u);
    EXPECT_LE(result.size.width, 300);
    EXPECT_GT(result.size.width, 200); // lines are filled, not broken early
    // The image is cut to the width of the widest line, not to the limit of 300.
    EXPECT_EQ(result.image->getWidth(), int(result.size.width));
    std::string joined;
    for (const std::string& line : result.lines) joined += line;
    EXPECT_EQ(joined, text); // breaks at no space lose nothing

    // The same text without a limit stays on one line, which is wider than two full wrapped lines
    // and lower than the wrapped block.
    engine::RasterizedText single = engine::measureText(text, plain(kFont, 28));
    EXPECT_EQ(single.lines.size(), 1u);
    EXPECT_GT(single.size.width, 600);
    EXPECT_LT(single.size.height, result.size.height);
}

TEST(TextRasterizerTest, FixedBoxAlignsTheText)
{
    engine::TextStyle style;
    style.fontFile = kFont;
    style.fontSize = 20;
    style.dimensions = {200, 100};
    style.hAlignment = engine::TextHAlignment::RIGHT;
    style.vAlignment = engine::TextVAlignment::BOTTOM;
    engine::RasterizedText result = engine::rasterizeText("确定", style);
    ASSERT_NE(result.image, nullptr);
    // With fixed dimensions the result takes the size of the box and not that of the text.
    EXPECT_EQ(result.size, engine::Size(200, 100));
    // Counts the pixels of a half-open rectangle whose lowest byte is above 128, so faint glyph
    // edges are left out. Rows run downward from the top, so bottom-aligned text is found at high
    // y values.
    auto inkIn = [&](int x0, int y0, int x1, int y1) {
        int ink = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) ink += (result.image->pixelAt(x, y) & 0xFF) > 128;
        return ink;
    };
    // Two glyphs of size 20 take about 40 pixels, so right-aligned in a box of 200 they start near
    // x 160.
    EXPECT_GT(inkIn(150, 70, 200, 100), 20);
    EXPECT_EQ(inkIn(0, 0, 100, 50), 0);
}

TEST(TextRasterizerTest, EmptyTextOrMissingFontGivesNoImage)
{
    // Empty text and a missing font both show up as a null image and not as an exception, so
    // callers have to check the image before using it.
    EXPECT_EQ(engine::rasterizeText("", plain(kFont, 20)).image, nullptr);
    EXPECT_EQ(engine::rasterizeText("", plain(kFont, 20)).size, engine::Size::ZERO);
    EXPECT_EQ(engine::rasterizeText("text", plain("/nonexistent/font.ttf", 20)).image, nullptr);
}

TEST(FontCacheTest, TheFontProvidesChineseGlyphs)
{
    // The text contains a line break, which must not count as a missing glyph. The emoji in the
    // next check is not in the font, so the answer is false.
    EXPECT_TRUE(engine::FontCache::getInstance().providesText(kFont, "请输入Mivo号码\n确定退出？"));
    EXPECT_FALSE(engine::FontCache::getInstance().providesText(kFont, "\U0001F600"));
    // Asking twice for the same file and size must give the same font, which shows that it is kept
    // and not loaded again.
    EXPECT_EQ(engine::FontCache::getInstance().getFont(kFont, 20), engine::FontCache::getInstance().getFont(kFont, 20));
}

} // namespace
