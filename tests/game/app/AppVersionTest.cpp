// The version code is cached after a good answer and asked again after a -1.
#include "game/app/AppVersion.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Answers from a script, one per call, repeating the last; counts the calls.
class ScriptedReader : public AppVersionInterface {
public:
    ScriptedReader(std::vector<int> answers, int* calls) : answers_(std::move(answers)), calls_(calls) {}
    int getVersion() override
    {
        int answer = answers_[std::min<size_t>(*calls_, answers_.size() - 1)];
        ++*calls_;
        return answer;
    }

private:
    std::vector<int> answers_;
    int* calls_;
};

TEST(AppVersionTest, GoodAnswerIsCachedUntilARefresh)
{
    int calls = 0;
    AppVersion version(std::make_unique<ScriptedReader>(std::vector<int>{105, 106}, &calls));
    EXPECT_EQ(version.getVersion(true), 105);
    EXPECT_EQ(version.getVersion(false), 105);
    EXPECT_EQ(version.getVersion(false), 105);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(version.getVersion(true), 106);
    EXPECT_EQ(calls, 2);
}

TEST(AppVersionTest, FirstQueryAsksEvenWithoutRefresh)
{
    int calls = 0;
    AppVersion version(std::make_unique<ScriptedReader>(std::vector<int>{42}, &calls));
    EXPECT_EQ(version.getVersion(false), 42);
    EXPECT_EQ(calls, 1);
}

TEST(AppVersionTest, MinusOneIsReturnedThenAskedAgain)
{
    int calls = 0;
    AppVersion version(std::make_unique<ScriptedReader>(std::vector<int>{-1, -1, 7}, &calls));
    EXPECT_EQ(version.getVersion(false), -1);
    EXPECT_EQ(version.getVersion(false), -1);
    EXPECT_EQ(version.getVersion(false), 7);
    EXPECT_EQ(version.getVersion(false), 7);
    EXPECT_EQ(calls, 3);
}

TEST(AppVersionTest, NoHostInstalledMeansMinusOne)
{
    // The process-wide instance reads through the host services, and none is installed here.
    EXPECT_EQ(AppVersion::getInstance()->getVersion(true), -1);
}

} // namespace
