// Text checks.
#include "server/TextCheck.h"

#include <cstdint>

namespace server {

namespace {

// Decodes UTF-8 one code point at a time and stops at the first fault. The lead byte gives the
// sequence length and the top bits, and each following byte adds six more. The public checks share
// this loop and differ in whether line feeds and tabs pass. Empty text passes, which is why
// isValidNickname tests for it separately.
bool clean(std::string_view text, bool linesAndTabs)
{
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        size_t length = 0;
        uint32_t cp = 0;
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
        } else {
            return false;
        }
        // Keeps the loop below from reading past the end when the last sequence is cut short.
        if (text.size() - i < length)
            return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Two-byte overlong forms need no test, since leads C0 and C1 were refused above. E0 80 80
        // decodes to 0, below 0x800, and is refused here.
        const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
        if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        if ((cp < 0x20 && !(linesAndTabs && (cp == '\n' || cp == '\t'))) || (cp >= 0x7F && cp <= 0x9F))
            return false;
        i += length;
    }
    return true;
}

} // namespace

bool isCleanText(std::string_view text) { return clean(text, false); }

bool isCleanMultilineText(std::string_view text) { return clean(text, true); }

bool isValidNickname(std::string_view name)
{
    return !name.empty() && name.size() <= kMaxNicknameBytes && isCleanText(name);
}

} // namespace server
