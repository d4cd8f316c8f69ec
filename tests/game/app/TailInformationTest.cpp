// The tail-information answer and its request to the configured web host.
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "game/app/SettingsKeys.h"
#include "game/app/TailInformation.h"
#include "game/app/UserAccount.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

namespace {

// Checks how a web host's answer turns into the account's tail flag, first by handing bodies
// straight to applyTailInformation and then by a real request to a loopback server. The flag lives
// in the UserAccount singleton, so each check sets it beforehand and the request fixture clears it
// at the end. A body that parses decides the flag, while one that does not leaves the earlier
// value standing.
struct TailCase {
    const char* body;
    bool before;
    bool after;
};

TEST(TailInformationTest, AnswerDecidesTheFlagAndJunkLeavesItAlone)
{
    // In the rows that parse, before is the opposite of after, so a call that did nothing would
    // fail. In the junk rows the two are equal, and the truncated one would turn the flag on if
    // its readable part were used.
    const TailCase cases[] = {
        {R"({"ret":1,"hasTail":1})", true, false},
        {R"({"ret":0,"hasTail":2})", false, true},
        {R"({"ret":0,"hasTail":0})", true, false},
        {R"({"hasTail":1})", false, true},          // "ret" defaults to 0
        {R"({"ret":0})", true, false},              // "hasTail" defaults to 0
        {R"({"ret":"0","hasTail":"1"})", true, false}, // not integers: both 0
        {"[]", true, false},                        // JSON, but no members
        {"", true, true},
        {"", false, false},
        {"junk", true, true},
        {R"({"ret":0,"hasTail":1)", false, false},  // truncated
        {"<html>502</html>", true, true},
    };
    for (const auto& c : cases) {
        UserAccount& account = *UserAccount::getInstance();
        account.setHasTail(c.before);
        applyTailInformation(c.body, account);
        EXPECT_EQ(account.hasTail(), c.after) << "body: " << c.body;
    }
}

TEST(TailInformationTest, AnswerNestedTooDeepIsJunk)
{
    UserAccount& account = *UserAccount::getInstance();
    account.setHasTail(true);
    // 1 << 20 is 1,048,576 opening brackets: the parser has to give up on the depth without
    // running out of stack, and the flag must stay set.
    applyTailInformation(std::string(1 << 20, '['), account);
    EXPECT_TRUE(account.hasTail());
    account.setHasTail(false);
}

class TailRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(dir_.path());
        // Dropped after the path change, so that the next getInstance starts from the empty
        // temporary folder.
        engine::UserDefault::destroyInstance();
    }
    void TearDown() override
    {
        // The client goes before the queue is drained, so it cannot add an answer afterwards. The
        // flag is cleared last because a drained answer might still set it.
        engine::HttpClient::destroyInstance();
        engine::drainMainThreadQueue();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(saved_);
        UserAccount::getInstance()->setHasTail(false);
    }
    testing_support::TempDirectory dir_;
    std::string saved_;
};

TEST_F(TailRequestTest, UrlIsTheWebHostSettingPlusTheFixedPath)
{
    EXPECT_EQ(tailInformationUrl(), "http://127.0.0.1:8700/cgi/checkTailInfo.php");
    engine::UserDefault::getInstance()->setStringForKey(kWebHost, "https://web.example/");
    // The setting ends in a slash and the fixed path begins with one, yet the result has just one
    // between them.
    EXPECT_EQ(tailInformationUrl(), "https://web.example/cgi/checkTailInfo.php");
}

TEST_F(TailRequestTest, AnswerFromTheWebHostSetsTheFlagEvenOnAnErrorStatus)
{
    testing_support::LoopbackServer server;
    server.server().Get(kTailInformationPath, [](const httplib::Request&, httplib::Response& res) {
        res.status = 500; // the status is not consulted, only the body
        res.set_content(R"({"ret":0,"hasTail":1})", "application/json");
    });
    server.start();
    engine::UserDefault::getInstance()->setStringForKey(kWebHost, server.url(""));

    // Cleared first, so that only the answer can make pumpUntil succeed; the flag changes some
    // time after the request call has returned.
    UserAccount::getInstance()->setHasTail(false);
    ASSERT_TRUE(requestTailInformation());
    EXPECT_TRUE(testing_support::pumpUntil([] { return UserAccount::getInstance()->hasTail(); }));
    // Close the client's kept-alive connection before the server waits for it to end.
    engine::HttpClient::destroyInstance();
}

} // namespace
