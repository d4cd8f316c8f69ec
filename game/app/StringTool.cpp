// String helpers.
#include "game/app/StringTool.h"

namespace StringTool {

int split(const std::string& text, std::vector<std::string>& pieces, const std::string& delimiter)
{
    if (text.empty()) return 0;
    // Callers pass one character; a longer delimiter is skipped whole after the character found.
    const size_t step = delimiter.empty() ? 1 : delimiter.size();
    size_t start = 0;
    while (start < text.size()) {
        const size_t found = delimiter.empty() ? std::string::npos : text.find_first_of(delimiter, start);
        const size_t end = found == std::string::npos ? text.size() : found;
        if (end > start) pieces.push_back(text.substr(start, end - start));
        if (found == std::string::npos) break;
        start = found + step;
    }
    return static_cast<int>(pieces.size());
}

std::string to_string(int32_t value)
{
    return std::to_string(value);
}

std::string to_string(int64_t value)
{
    return std::to_string(value);
}

} // namespace StringTool
