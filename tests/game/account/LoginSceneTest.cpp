// The login screen against a recording host: the account panel, login events, the code dialog.
#include "game/account/LoginScene.h"

#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/label/Label.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextField.h"
#include "game/account/RefreshCodeDialogLayer.h"
#include "game/app/EventNames.h"
#include "game/app/Toast.h"
#include "game/app/UserAccount.h"
#include "game/protocol/SocketProxy.h"
#include "tests/game/protocol/FakeHostServices.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lumicot::test::stepFrames;

// Plays the login screen with a host that records login requests and never answers them, so each
// test supplies the outcome itself through UserAccount or a custom event. What the game sends to
// its server is caught separately: recordSend is registered with SocketProxy and notes each
// command number. UserAccount, the proxy's callback and the command list outlive a single test, so
// the fixture resets them before it builds the scene. Tests step a frame after most events, so
// that the screen has caught up before they look at it.
class LoginHost : public FakeHostServices {
public:
    bool login() override { return savedSession; }
    void loginWithAccount(const std::string& account, const std::string&) override { logins.push_back(account); }
    void fastLogin() override { ++fastLogins; }
    std::vector<std::string> logins;
    int fastLogins = 0;
    // No test here turns this on, so login() reports that there is no session to resume.
    bool savedSession = false;
};

std::vector<int32_t>& sentCommands()
{
    // The recorder is a free function with no link to the fixture, so the list is shared through a
    // static and has to be emptied by SetUp.
    static std::vector<int32_t> commands;
    return commands;
}

void recordSend(const char*, uint32_t, int32_t command)
{
    sentCommands().push_back(command);
}

class LoginSceneTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        previousHost_ = host::services();
        host::setServices(&host_);
        auto* files = engine::FileUtils::getInstance();
        savedPaths_ = files->getSearchPaths();
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        // This has to happen before the scene is built, because a login status left by an earlier
        // test would be replayed when the screen enters and would open the panel.
        UserAccount::getInstance()->reset();
        sentCommands().clear();
        SocketProxy::getInstance()->registerCallback(&recordSend);
        engine::Scene* scene = LoginScene::createScene();
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(2);
        // The login layer is the last child of the scene that createScene returns. The pointer is
        // borrowed and holds good only as long as that scene lives.
        login_ = dynamic_cast<LoginScene*>(scene->getChildren().back());
        ASSERT_NE(login_, nullptr);
    }
    void TearDown() override
    {
        SocketProxy::getInstance()->registerCallback(nullptr);
        // The base teardown runs while host_ is still installed, so whatever it brings down can
        // still ask the host. The previous host must be back before the fixture, and host_ with
        // it, is destroyed.
        EngineTest::TearDown();
        UserAccount::getInstance()->reset();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
        host::setServices(previousHost_);
    }

    LoginHost host_;
    host::HostServices* previousHost_ = nullptr;
    std::vector<std::string> savedPaths_;
    LoginScene* login_ = nullptr;
};

TEST_F(LoginSceneTest, EmptyFieldsShowTheirToastAndNeverReachTheHost)
{
    const struct {
        const char* account;
        const char* password;
        const char* toast; // nullptr: the host is asked
    } rows[] = {{"", "", "请输入帐号"}, {"", "pw", "请输入帐号"}, {"10001", "", "请输入密码"}, {"10001", "pw", nullptr}};
    for (const auto& row : rows) {
        host_.logins.clear();
        login_->getAccountField()->setString(row.account);
        login_->getPasswordField()->setString(row.password);
        login_->onLogin();
        if (row.toast) {
            EXPECT_TRUE(host_.logins.empty()) << row.account << "/" << row.password;
            ASSERT_NE(Toast::current(), nullptr);
            EXPECT_EQ(Toast::current()->getLabel()->getString(), row.toast);
        } else {
            EXPECT_EQ(host_.logins, std::vector<std::string>{"10001"});
        }
    }
    login_->closePanel();
    EXPECT_EQ(login_->getPasswordField()->getString(), "") << "the password leaves with the panel";
}

TEST_F(LoginSceneTest, FastLoginResultOpensThePanelAndBringsBothButtonsBack)
{
    login_->onPlay();
    EXPECT_EQ(host_.fastLogins, 1);
    EXPECT_FALSE(login_->getVisitButton()->isVisible());
    // The result is the pointer value itself, not the address of a number, so the receiver has to
    // cast it back and must never follow it.
    auto post = [](intptr_t result) {
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_KESSA_FAST_LOGIN,
                                                                                  reinterpret_cast<void*>(result));
        stepFrames(1);
    };
    post(0);
    EXPECT_FALSE(login_->getPanel()->isVisible()) << "0: the host goes on";
    // A result of 1 hands the login over to the player: the panel opens, and the buttons that
    // onPlay took away return ready for use.
    post(1);
    EXPECT_TRUE(login_->getPanel()->isVisible());
    EXPECT_TRUE(login_->getPlayButton()->isVisible());
    EXPECT_TRUE(login_->getVisitButton()->isVisible());
    EXPECT_TRUE(login_->getVisitButton()->isEnabled());
}

TEST_F(LoginSceneTest, LoginEventFailureShowsTheCodeAndSuccessAsksForTheUserId)
{
    UserAccount::getInstance()->notify(EVENT_USER_LOGIN, false, 1005);
    stepFrames(1);
    EXPECT_TRUE(login_->getPanel()->isVisible());
    ASSERT_NE(Toast::current(), nullptr);
    // The expected text comes from the same helper with the same code, so this checks that 1005
    // and the login wording are passed on, not how the helper phrases them.
    EXPECT_EQ(Toast::current()->getLabel()->getString(), Toast::networkErrorText(1005, "登录失败"));
    EXPECT_TRUE(sentCommands().empty());

    UserAccount::getInstance()->setAccountNumber(10001);
    // Up to here no command has gone out. Success must send exactly one, so the list holds a
    // single 2 and a repeated request would fail the comparison.
    UserAccount::getInstance()->notify(EVENT_USER_LOGIN, true, 0);
    stepFrames(1);
    EXPECT_EQ(sentCommands(), std::vector<int32_t>{2}) << "the game user ID request";
}

TEST_F(LoginSceneTest, SecondVerificationRequestOnlySwapsThePicture)
{
    const std::string path = std::string(LUMICOT_SOURCE_DIR) + "/content/kessa_head.jpg";
    UserAccount::getInstance()->needVerifyCode("", path);
    stepFrames(1);
    RefreshCodeDialogLayer* dialog = login_->getVerifyDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getPictureLoads(), 1);
    ASSERT_NE(dialog->getField(), nullptr);
    dialog->getField()->setString("12");
    UserAccount::getInstance()->needVerifyCode("", path);
    stepFrames(1);
    // The same dialog must stay: a new one would have another address and start its picture count
    // again, whereas here the count goes from 1 to 2.
    EXPECT_EQ(login_->getVerifyDialog(), dialog);
    EXPECT_EQ(dialog->getPictureLoads(), 2);
    EXPECT_EQ(dialog->getField()->getString(), "") << "the text typed for the old picture goes with it";
    // A login event takes the dialog away.
    UserAccount::getInstance()->notify(EVENT_USER_LOGIN, false, 1);
    // No frame is stepped before this check, so the dialog must be gone by the time notify
    // returns.
    EXPECT_EQ(login_->getVerifyDialog(), nullptr);
}

TEST_F(LoginSceneTest, StatusLeftFromBeforeTheScreenIsReplayedOnEntering)
{
    // The screen from SetUp would receive the status itself, so an empty scene takes its place
    // first and two frames let the change happen. From here on login_ may no longer point to a
    // live screen, which is why the test looks up `again`.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    stepFrames(2);
    UserAccount::getInstance()->notify(EVENT_USER_LOGIN, false, 1005);
    ASSERT_TRUE(UserAccount::getInstance()->hasLastLoginStatus());
    engine::Scene* scene = LoginScene::createScene();
    engine::Director::getInstance()->replaceScene(scene);
    stepFrames(3);
    auto* again = dynamic_cast<LoginScene*>(scene->getChildren().back());
    ASSERT_NE(again, nullptr);
    // Replaying uses the status up, so a later visit to the screen does not show the same failure
    // again.
    EXPECT_FALSE(UserAccount::getInstance()->hasLastLoginStatus());
    EXPECT_TRUE(again->getPanel()->isVisible());
}

} // namespace
