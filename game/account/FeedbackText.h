// The feedback form's rule: what a typed text becomes before it is counted and sent.
#pragma once

#include <string>

struct FeedbackCheck {
    bool accepted = false;
    // The text to send when accepted, else the toast that says why not.
    std::string text;
};

inline constexpr size_t kFeedbackMinCharacters = 10;
inline constexpr size_t kFeedbackMaxCharacters = 1000;

// "\r\n" and "\r" made "\n", invalid UTF-8 and control characters other than line feed and
// tab dropped, blanks at both ends stripped (space, tab,
// line breaks, U+3000), then counted by characters: what is counted is what is sent.
FeedbackCheck checkFeedbackText(const std::string& typed);
