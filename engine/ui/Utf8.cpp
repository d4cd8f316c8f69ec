// UTF-8 character counting, cutting and cleaning.
#include "engine/ui/Utf8.h"

namespace engine::ui {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Where the character starting at `i` ends, by its lead byte, never past the end of `text`.
std::size_t nextBoundary(const std::string& text, std::size_t i)
{
    std::size_t end = i + utf8SequenceLength(static_cast<unsigned char>(text[i]));
    return end < text.size() ? end : text.size();
}

// The well-formed character at `i` (its byte count), or 0 when the bytes there are not one.
std::size_t validSequence(const std::string& text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4                                   ? 4
                                                                                          : 0;
    if (length == 0 || i + length > text.size()) return 0;
    // The second byte's range also rules out overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (!isContinuation(byte(k))) return 0;
    return length;
}

bool isDroppedControl(const std::string& text, std::size_t i, std::size_t length)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (length == 1) return (c < 0x20 && c != '\n' && c != '\t') || c == 0x7F;
    // U+0080 to U+009F are C2 80 to C2 9F.
    return length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

} // namespace

std::size_t utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    return 1;
}

std::size_t utf8Length(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i = nextBoundary(text, i)) ++count;
    return count;
}

std::string utf8Prefix(const std::string& text, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) i = nextBoundary(text, i);
    return text.substr(0, i);
}

std::string utf8PrefixBytes(const std::string& text, std::size_t maxBytes)
{
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t next = nextBoundary(text, i);
        if (next > maxBytes) break;
        end = i = next;
    }
    return text.substr(0, end);
}

void utf8PopBack(std::string& text)
{
    // The last boundary found by walking from the front, so that a multi-byte character goes
    // whole and a stray continuation byte goes alone.
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.size(); i = nextBoundary(text, i)) last = i;
    text.resize(text.empty() ? 0 : last);
}

std::string utf8Clean(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = validSequence(text, i);
        if (length == 0) {
            ++i; // drop one byte and look again: the next byte may start a good character
            continue;
        }
        if (!isDroppedControl(text, i, length)) out.append(text, i, length);
        i += length;
    }
    return out;
}

bool utf8IsClean(const std::string& text) { return utf8Clean(text) == text; }

} // namespace engine::ui
