// UTF-8 code point counting and cutting.
#include "engine/ui/Utf8.h"

namespace engine::ui {

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

} // namespace

std::size_t utf8Length(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!isContinuation(static_cast<unsigned char>(text[i])) || i == 0) ++count;
    return count;
}

std::string utf8Prefix(const std::string& text, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && isContinuation(static_cast<unsigned char>(text[i]))) continue;
        if (seen == count) return text.substr(0, i);
        ++seen;
    }
    return text;
}

void utf8PopBack(std::string& text)
{
    while (!text.empty()) {
        unsigned char c = static_cast<unsigned char>(text.back());
        text.pop_back();
        if (!isContinuation(c)) break;
    }
}

} // namespace engine::ui
