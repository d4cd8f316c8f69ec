// Relative time texts against a fixed clock in a fixed time zone, and splitting at delimiters.
#include "game/app/StringTool.h"
#include "game/app/TimeFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

class TimeFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* zone = std::getenv("TZ");
        previous_ = zone ? zone : "";
        hadZone_ = zone != nullptr;
        setenv("TZ", "CST-8", 1); // eight hours east of UTC, no summer time
        tzset();
    }
    void TearDown() override
    {
        if (hadZone_) setenv("TZ", previous_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string previous_;
    bool hadZone_ = false;
};

TEST_F(TimeFormatTest, RelativeTexts)
{
    const int64_t now = 1798095600; // 2026-12-24 15:00:00 local
    const std::pair<int64_t, std::string> cases[] = {
        {now, "0秒前"},
        {now - 30, "30秒前"},
        {now - 60, "1分前"},
        {now - 59 * 60 - 59, "59分前"},
        {now - 2 * 3600, "2小时前"},
        {now - 15 * 3600, "15小时前"},       // 00:00 today
        {1797987900, "昨天 09:05"},          // yesterday 09:05
        {now - 15 * 3600 - 1, "昨天 23:59"}, // one second before midnight
        {now + 3600, "12月24日 16:00"},      // later today: not a time ago
        {1772669220, "03月05日 08:07"},
        {1748750400, "2025年06月01日"},
    };
    for (const auto& [moment, text] : cases) EXPECT_EQ(TimeFormat::getFormatTime(moment, now), text) << moment;
}

TEST(StringToolTest, Split)
{
    struct Case {
        std::string text, delimiter;
        std::vector<std::string> before, after;
        int size;
    } cases[] = {
        {"a,,b", ",", {}, {"a", "b"}, 2},
        {"a,b", ",", {"x"}, {"x", "a", "b"}, 3},
        {",a,", ",", {}, {"a"}, 1},
        {"", ",", {"x"}, {"x"}, 0},
        {"1#2#3", "#", {}, {"1", "2", "3"}, 3},
        {"ab#.cd", "#.", {}, {"ab", "cd"}, 2}, // a longer delimiter is skipped whole
        {"abc", ",", {}, {"abc"}, 1},
    };
    for (Case& c : cases) {
        std::vector<std::string> pieces = c.before;
        EXPECT_EQ(StringTool::split(c.text, pieces, c.delimiter), c.size) << c.text;
        EXPECT_EQ(pieces, c.after) << c.text;
    }
    EXPECT_EQ(StringTool::to_string(int32_t{-42}), "-42");
    EXPECT_EQ(StringTool::to_string(int64_t{9007199254740993}), "9007199254740993");
}

} // namespace
