// The text form of a mood.
#include "game/avatar/FeedItem.h"

// Packs a mood into one string and splits it again.
FeedItem* FeedItem::create()
{
    auto* item = new FeedItem();
    item->autorelease();
    return item;
}

std::string FeedItem::encodeFeed() const
{
    // Expression and pose must hold no "#", or decoding would split them wrongly.
    return expression + "#" + pose + "#" + text;
}

bool FeedItem::decodeFeed(const std::string& feed)
{
    const std::size_t first = feed.find('#');
    if (first == std::string::npos) return false;
    const std::size_t second = feed.find('#', first + 1);
    if (second == std::string::npos) return false;
    // Both separators are known by now: "a#b#c#d" gives "a", "b" and "c#d".
    expression = feed.substr(0, first);
    pose = feed.substr(first + 1, second - first - 1);
    text = feed.substr(second + 1);
    return true;
}
