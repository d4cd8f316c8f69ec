// Cleaning, stripping and counting of the feedback text.
#include "game/account/FeedbackText.h"

#include "engine/ui/Utf8.h"

namespace {

// Turns a typed text into the text to send or into a toast that refuses it. checkFeedbackText()
// runs its passes in a fixed order: line breaks, cleaning, blanks at the ends, and only then the
// count.
constexpr const char* kIdeographicSpace = "\xE3\x80\x80";

std::string unifyLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            // Skips the second half of a pair, so "a\r\nb" keeps one break, while "a\n\rb" gets
            // two.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool isAsciiBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

std::string stripBlanks(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    for (;;) {
        if (begin < end && isAsciiBlank(text[begin])) ++begin;
        else if (end - begin >= 3 && text.compare(begin, 3, kIdeographicSpace) == 0) begin += 3;
        else break;
    }
    for (;;) {
        if (end > begin && isAsciiBlank(text[end - 1])) --end;
        else if (end - begin >= 3 && text.compare(end - 3, 3, kIdeographicSpace) == 0) end -= 3;
        else break;
    }
    return text.substr(begin, end - begin);
}

} // namespace

FeedbackCheck checkFeedbackText(const std::string& typed)
{
    // Line breaks first: a carriage return is a control character the cleaning would drop.
    const std::string text = stripBlanks(engine::ui::utf8Clean(unifyLineBreaks(typed)));
    const size_t characters = engine::ui::utf8Length(text);
    if (characters < kFeedbackMinCharacters) return {false, "请输入不少于10个字！"};
    if (characters > kFeedbackMaxCharacters) return {false, "请保持输入字数在1000以内！"};
    return {true, text};
}
