// Character-wise helpers over UTF-8 text for the text input widgets.
#pragma once

#include <cstddef>
#include <string>

namespace engine::ui {

// Number of code points; a stray continuation byte counts as one character.
std::size_t utf8Length(const std::string& text);
// The first `count` code points.
std::string utf8Prefix(const std::string& text, std::size_t count);
// Removes the last code point (nothing when empty).
void utf8PopBack(std::string& text);

} // namespace engine::ui
