// Relative time texts of message and note lists ("30秒前", "昨天 09:05", ...).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace TimeFormat {

// `seconds` since the epoch, told relative to now in local calendar time.
std::string getFormatTime(int64_t seconds);
// The same against a given now (tests).
std::string getFormatTime(int64_t seconds, int64_t now);

} // namespace TimeFormat
