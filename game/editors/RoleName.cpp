// The name a new role is sent with.
#include "game/editors/RoleName.h"

#include "engine/ui/Utf8.h"
#include "game/protocol/messages/RoleLimits.h"

namespace role {

namespace {

// Blanks at either end: ASCII spaces and the ideographic space U+3000 (E3 80 80).
std::string trimBlanks(std::string text)
{
    static const std::string ideographic = "\xE3\x80\x80";
    bool trimmed = true;
    while (trimmed && !text.empty()) {
        trimmed = false;
        if (text.front() == ' ') {
            text.erase(0, 1);
            trimmed = true;
        } else if (text.compare(0, ideographic.size(), ideographic) == 0) {
            text.erase(0, ideographic.size());
            trimmed = true;
        }
        if (text.empty()) break;
        if (text.back() == ' ') {
            text.pop_back();
            trimmed = true;
        } else if (text.size() >= ideographic.size() &&
                   text.compare(text.size() - ideographic.size(), ideographic.size(), ideographic) == 0) {
            text.erase(text.size() - ideographic.size());
            trimmed = true;
        }
    }
    return text;
}

} // namespace

std::string cleanRoleName(const std::string& displayName)
{
    // The shared cleaning keeps line feeds and tabs for typed text; a name has none.
    std::string name;
    for (char c : engine::ui::utf8Clean(displayName)) {
        if (c != '\n' && c != '\t') name += c;
    }
    name = trimBlanks(engine::ui::utf8PrefixBytes(trimBlanks(name), KessaHouse::kMaxNicknameBytes));
    return name.empty() ? kDefaultName : name;
}

} // namespace role
