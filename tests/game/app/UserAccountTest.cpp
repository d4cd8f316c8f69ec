// The account object: avatar addresses from the configured service, the login-status text,
// and the host calls it makes.
#include "tests/game/protocol/FakeHostServices.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDirectory.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "game/app/SettingsKeys.h"
#include "game/app/UserAccount.h"

namespace {

// Runs the account object against a host that writes down each login, logout, fast login and
// opened address as one line of text, so that a test can compare the whole sequence at once. The
// fixture installs that host and gives the settings an empty temporary folder, then resets the
// account singleton. Avatar addresses depend on the settings alone, and the number parser on
// neither. Passwords are recorded by length only.
class RecordingHost : public FakeHostServices {
public:
    void loginWithAccount(const std::string& account, const std::string& password) override
    {
        calls.push_back("login " + account + "/" + std::to_string(password.size()));
    }
    void logout() override { calls.push_back("logout"); }
    void fastLogin() override { calls.push_back("fast"); }
    void openUrl(const std::string& url) override { calls.push_back("open " + url); }
    std::vector<std::string> calls;
};

class UserAccountTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        engine::UserDefault::destroyInstance();
        host::setServices(&host_);
        UserAccount::getInstance()->reset();
    }
    void TearDown() override
    {
        // The host is a member of this fixture, so it is uninstalled before the fixture is
        // destroyed and before the account is reset.
        host::setServices(nullptr);
        UserAccount::getInstance()->reset();
        engine::UserDefault::destroyInstance();
        EngineTest::TearDown();
    }
    testing_support::TempDirectory dir;
    RecordingHost host_;
};

TEST_F(UserAccountTest, AvatarAddresses)
{
    engine::UserDefault::getInstance()->setStringForKey(kAvatarHost, "http://a{n}.example");
    // {n} becomes the account number modulo 4, plus 1: 10001 gives 2, 10003 gives 4 and 10004
    // gives 1. The size is raised to the next of 30, 50 and 100, so 31 becomes 50 and 51 becomes
    // 100.
    const std::tuple<int64_t, int, std::string> cases[] = {
        {10001, 100, "http://a2.example/10001/10001/100"},
        {10003, 51, "http://a4.example/10003/10003/100"},
        {10004, 50, "http://a1.example/10004/10004/50"},
        {10002, 31, "http://a3.example/10002/10002/50"},
        {10002, 30, "http://a3.example/10002/10002/30"},
    };
    for (const auto& [account, size, address] : cases)
        EXPECT_EQ(UserAccount::generateKessaUserIcon(account, size), address);

    engine::UserDefault::getInstance()->setStringForKey(kAvatarHost, "");
    // The fallback puts an avatar folder in front of the same account and size parts.
    engine::UserDefault::getInstance()->setStringForKey(kWebHost, "http://127.0.0.1:9000");
    // Without an avatar-service setting the game's web host serves the pictures.
    EXPECT_EQ(UserAccount::generateKessaUserIcon(10001, 100), "http://127.0.0.1:9000/avatar/10001/10001/100");
}

TEST_F(UserAccountTest, HostCalls)
{
    UserAccount* account = UserAccount::getInstance();
    account->loginMivo("10001", "secret");
    // Null texts reach the host as empty strings, recorded as "login /0".
    account->loginMivo(nullptr, nullptr);
    EXPECT_TRUE(account->kessaFastLogin());
    // Turned on first, so that the false after logout shows that logout cleared it.
    account->setAutoLogin(true);
    account->logout();
    EXPECT_FALSE(account->couldAutoLogin());
    account->updateApp("http://update");
    EXPECT_EQ(host_.calls,
              (std::vector<std::string>{"login 10001/6", "login /0", "fast", "logout", "open http://update"}));
}

TEST_F(UserAccountTest, DecimalTexts)
{
    int64_t value = 0;
    EXPECT_TRUE(UserAccount::convertFromString(value, "10001"));
    EXPECT_EQ(value, 10001);
    EXPECT_TRUE(UserAccount::convertFromString(value, "-7"));
    EXPECT_EQ(value, -7);
    EXPECT_FALSE(UserAccount::convertFromString(value, ""));
    // The whole text has to be a number; leading digits are not enough.
    EXPECT_FALSE(UserAccount::convertFromString(value, "12x"));
}

} // namespace
