// The one place that counts, cuts and cleans UTF-8 text: player names, notes and typed text.
#pragma once

#include <cstddef>
#include <string>

namespace engine::ui {

// Bytes of the character a lead byte starts: 1 for ASCII, 2, 3 or 4 for the multi-byte lead
// bytes; 1 for a byte that starts no character (a stray continuation byte, 0xF8 and up), so that
// walking text by lead bytes always moves on.
std::size_t utf8SequenceLength(unsigned char lead);

// Characters, counted by their lead bytes (a truncated last character counts as one).
std::size_t utf8Length(const std::string& text);
// The first `count` characters.
std::string utf8Prefix(const std::string& text, std::size_t count);
// The longest start of `text` of at most `maxBytes` bytes that ends between two characters.
std::string utf8PrefixBytes(const std::string& text, std::size_t maxBytes);
// Removes the last character (nothing when empty).
void utf8PopBack(std::string& text);

// `text` without what cannot be shown or stored safely: invalid sequences (stray or missing
// continuation bytes, overlong forms, surrogates, code points above U+10FFFF) and control
// characters (C0, DEL and C1) other than line feed and tab are dropped; the rest is kept as it is.
std::string utf8Clean(const std::string& text);
// True when utf8Clean would return `text` unchanged.
bool utf8IsClean(const std::string& text);

} // namespace engine::ui
