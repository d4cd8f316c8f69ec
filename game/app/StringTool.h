// Two string helpers: splitting at delimiter characters, and decimal texts of integers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace StringTool {

// Appends the non-empty pieces of `text` between any of the characters of `delimiter` and
// returns the list's new size; an empty text returns 0 and leaves the list alone.
int split(const std::string& text, std::vector<std::string>& pieces, const std::string& delimiter);

std::string to_string(int32_t value);
std::string to_string(int64_t value);

} // namespace StringTool
