// Line breaking of label text: explicit newlines, word wrap, and breaks between CJK characters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Width in pixels of a piece of UTF-8 text as the font draws it.
using TextMeasure = std::function<int(const std::string&)>;

// Splits `text` into lines no wider than `maxWidth` (0 = no limit, newlines only). A line may
// break after a space, before or after a CJK character (not before closing punctuation such
// as "，" or "。", nor after an opening one), and inside a word too long for a line of its
// own. Spaces at a break are dropped.
std::vector<std::string> wrapText(const std::string& text, int maxWidth, const TextMeasure& measure);

// Code points of UTF-8 text; malformed bytes come out as U+FFFD.
std::vector<char32_t> decodeUtf8(const std::string& text);

bool isCjkCharacter(char32_t c);

} // namespace engine
