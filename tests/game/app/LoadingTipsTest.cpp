// The loading tips come round again after the tenth.
#include "game/app/LoadingTips.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

// Walks one full round of tips through loadingTipAt and nextLoadingTipIndex and checks that the
// index comes back to zero.
TEST(LoadingTipsTest, TipsCycleBackToTheFirstAfterTheTenth)
{
    std::set<std::string> seen;
    std::size_t index = 0;
    for (int shown = 0; shown < 10; ++shown) {
        seen.insert(loadingTipAt(index));
        index = nextLoadingTipIndex(index);
    }
    EXPECT_EQ(seen.size(), 10u) << "ten distinct tips before the first comes back";
    EXPECT_EQ(index, 0u);
    EXPECT_STREQ(loadingTipAt(index), kLoadingTips[0]);
    // loadingTipAt wraps the index itself: 10 gives tip 0 and 19 gives tip 9.
    EXPECT_STREQ(loadingTipAt(10), kLoadingTips[0]);
    EXPECT_STREQ(loadingTipAt(19), kLoadingTips[9]);
    EXPECT_EQ(nextLoadingTipIndex(9), 0u);
}
