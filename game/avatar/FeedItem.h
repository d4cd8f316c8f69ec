// One mood of a note: expression, pose and sentence, and its "#"-joined text form.
#pragma once

#include "engine/base/Ref.h"

#include <string>

class FeedItem : public engine::Ref {
public:
    static FeedItem* create();

    // expression + "#" + pose + "#" + text.
    std::string encodeFeed() const;
    // False (and nothing changed) with fewer than three "#"-separated parts; the text is
    // everything after the second "#", so it may hold "#" itself.
    bool decodeFeed(const std::string& feed);

    std::string icon;
    std::string label;
    bool selected = false;
    std::string expression;
    std::string pose;
    std::string text;
};
