// The six moods of the check-in and note screens, with their sentences by screen kind and gender.
#pragma once

#include "engine/base/RefPtr.h"
#include "game/avatar/FeedItem.h"

#include <string>
#include <vector>

namespace FeedMoods {

enum class Kind { CheckIn = 0, Guestbook = 1 };

// The moods in order, the first selected; the sentences are those for `gender` (1 female,
// anything else male) on a screen of `kind`.
std::vector<engine::RefPtr<FeedItem>> make(Kind kind, int gender);

// `text` cut to its first 200 characters (UTF-8 code points, never cut inside one).
std::string getValidString(const std::string& text);

} // namespace FeedMoods
