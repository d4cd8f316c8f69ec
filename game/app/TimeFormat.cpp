// Relative time texts.
#include "game/app/TimeFormat.h"

#include <cinttypes>
#include <cstdio>

namespace {

// Turns a time stamp into a short text that grows coarser with age: elapsed time today, clock time
// yesterday, then month and day, and the full date for other years. Days are compared as local
// calendar dates, not as spans of 24 hours.
std::tm localDate(int64_t seconds)
{
    std::time_t moment = static_cast<std::time_t>(seconds);
    std::tm fields{};
    localtime_r(&moment, &fields);
    return fields;
}

bool sameDay(const std::tm& a, const std::tm& b)
{
    return a.tm_year == b.tm_year && a.tm_yday == b.tm_yday;
}

} // namespace

namespace TimeFormat {

std::string getFormatTime(int64_t seconds)
{
    return getFormatTime(seconds, static_cast<int64_t>(std::time(nullptr)));
}

std::string getFormatTime(int64_t t, int64_t now)
{
    const int64_t d = now - t;
    const std::tm then = localDate(t);
    const std::tm today = localDate(now);
    char text[64];
    // A time later than now fails this test and gets a date instead, so no negative count appears.
    if (d >= 0 && sameDay(then, today)) {
        // Only the largest non-zero unit is shown: 5400 seconds give 1 hour, 150 give 2 minutes,
        // 45 give 45 seconds.
        if (d / 3600 >= 1)
            std::snprintf(text, sizeof text, "%" PRId64 "小时前", d / 3600);
        else if ((d / 60) % 60 != 0)
            std::snprintf(text, sizeof text, "%" PRId64 "分前", (d / 60) % 60);
        else
            std::snprintf(text, sizeof text, "%" PRId64 "秒前", d % 60);
        return text;
    }
    if (sameDay(then, localDate(now - 86400))) {
        std::snprintf(text, sizeof text, "昨天 %02d:%02d", then.tm_hour, then.tm_min);
        return text;
    }
    if (then.tm_year == today.tm_year) {
        std::snprintf(text, sizeof text, "%02d月%02d日 %02d:%02d", then.tm_mon + 1, then.tm_mday, then.tm_hour,
                      then.tm_min);
        return text;
    }
    std::snprintf(text, sizeof text, "%d年%02d月%02d日", then.tm_year + 1900, then.tm_mon + 1, then.tm_mday);
    return text;
}

} // namespace TimeFormat
