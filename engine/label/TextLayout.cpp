// Greedy line breaking over code points.
#include "engine/label/TextLayout.h"

#include <algorithm>

namespace engine {

namespace {

// Text is cut into glyphs, each a byte range with its code point, so lines can be chosen by
// character and still be copied out as whole UTF-8 sequences. wrapText() splits at newlines and
// hands each paragraph to wrapParagraph(), which fills a line until the caller's measure function
// reports it too wide. decodeUtf8() uses the same splitting without the layout.
struct Glyph {
    std::size_t begin;
    std::size_t end;
    char32_t code;
};

std::vector<Glyph> splitGlyphs(const std::string& text)
{
    std::vector<Glyph> glyphs;
    std::size_t i = 0;
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
        char32_t code = 0xFFFD;
        // A stray or truncated sequence consumes one byte, so the loop moves on and cannot read
        // past the end.
        if (length == 0 || i + length > text.size()) {
            length = 1;
        } else if (length == 1) {
            code = byte;
        } else {
            // The mask keeps the payload bits of the lead byte. For C3 A9 it is 0x1F, giving 3,
            // and the next byte makes (3 << 6) | 0x29 = 0xE9.
            code = byte & (0xFF >> (length + 1));
            bool valid = true;
            for (std::size_t k = 1; k < length; ++k) {
                auto next = static_cast<unsigned char>(text[i + k]);
                if ((next & 0xC0) != 0x80) { valid = false; break; }
                code = (code << 6) | (next & 0x3F);
            }
            // Only the lead byte is given up, so the byte that broke the sequence is decoded
            // afresh: C3 41 gives U+FFFD and then 'A'.
            if (!valid) { code = 0xFFFD; length = 1; }
        }
        glyphs.push_back({i, i + length, code});
        i += length;
    }
    return glyphs;
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Punctuation that must not start a line.
bool isClosing(char32_t c)
{
    static const std::u32string closing = U"，。、；：？！）」』】〉》〕”’…·～,.;:?!)]}%";
    return closing.find(c) != std::u32string::npos;
}

// Punctuation that must not end a line.
bool isOpening(char32_t c)
{
    static const std::u32string opening = U"（「『【〈《〔“‘([{";
    return opening.find(c) != std::u32string::npos;
}

// The order of tests matters: a space never starts a line, a break after a space is allowed even
// before closing punctuation, and two non-CJK characters stay together.
bool canBreakBefore(const std::vector<Glyph>& g, std::size_t i)
{
    if (i == 0) return false;
    char32_t prev = g[i - 1].code, cur = g[i].code;
    if (isSpace(cur)) return false;
    if (isSpace(prev)) return true;
    if (!isCjkCharacter(prev) && !isCjkCharacter(cur)) return false;
    return !isClosing(cur) && !isOpening(prev);
}

// With 10 pixels per character and a limit of 50, "aaa bbb" overflows at the second b (60); the
// last break lies before the first b, so the lines are "aaa" and "bbb".
void wrapParagraph(const std::string& text, int maxWidth, const TextMeasure& measure,
                   std::vector<std::string>& lines)
{
    std::vector<Glyph> g = splitGlyphs(text);
    auto slice = [&](std::size_t from, std::size_t to) {
        // Spaces at the end of a line take no room.
        while (to > from && isSpace(g[to - 1].code)) --to;
        return to > from ? text.substr(g[from].begin, g[to - 1].end - g[from].begin) : std::string();
    };
    std::size_t start = 0;
    std::size_t lastBreak = 0;
    std::size_t i = start;
    while (i < g.size()) {
        if (i > start && canBreakBefore(g, i)) lastBreak = i;
        if (i > start && measure(slice(start, i + 1)) > maxWidth) {
            // Without a break point the word is cut before the glyph that overflowed. As i is past
            // start, each line keeps at least one glyph, even one wider than the limit.
            std::size_t end = lastBreak > start ? lastBreak : i;
            lines.push_back(slice(start, end));
            start = end;
            while (start < g.size() && isSpace(g[start].code)) ++start;
            lastBreak = start;
            i = start;
            continue;
        }
        ++i;
    }
    // An empty paragraph also arrives here and adds an empty line, which keeps blank lines in the
    // text.
    lines.push_back(slice(start, g.size()));
}

} // namespace

bool isCjkCharacter(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF)     // radicals, kana, CJK punctuation, ideographs
           || (c >= 0xAC00 && c <= 0xD7AF)  // Hangul syllables
           || (c >= 0xF900 && c <= 0xFAFF)  // compatibility ideographs
           || (c >= 0xFE30 && c <= 0xFE4F)  // compatibility forms
           || (c >= 0xFF00 && c <= 0xFFEF)  // full-width forms
           || (c >= 0x20000 && c <= 0x3FFFF);
}

std::vector<char32_t> decodeUtf8(const std::string& text)
{
    std::vector<char32_t> codes;
    for (const Glyph& g : splitGlyphs(text)) codes.push_back(g.code);
    return codes;
}

std::vector<std::string> wrapText(const std::string& text, int maxWidth, const TextMeasure& measure)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (true) {
        std::size_t newline = text.find('\n', from);
        std::string paragraph = text.substr(from, newline == std::string::npos ? std::string::npos : newline - from);
        // Removes the rest of a CRLF line ending.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        if (maxWidth > 0) {
            wrapParagraph(paragraph, maxWidth, measure, lines);
        } else {
            lines.push_back(paragraph);
        }
        if (newline == std::string::npos) break;
        from = newline + 1;
    }
    return lines;
}

} // namespace engine
