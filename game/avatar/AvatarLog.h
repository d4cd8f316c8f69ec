// One log line per content fault of the avatars, however often the faulty item is dressed.
#pragma once

#include <string>

namespace avatar {

// Logs `line` the first time `key` is reported (an item's file, an ID); later reports of the
// same key are silent, so a broken item worn by many roles does not flood the log.
void logFaultOnce(const std::string& key, const std::string& line);
// Forgets what was reported (tests start from a clean slate).
void resetFaultLog();

} // namespace avatar
