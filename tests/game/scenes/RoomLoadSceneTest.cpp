// The room loading sequence against a dispatcher played by the test: steps, retries, visitor mode.
#include "game/scenes/RoomLoadScene.h"

#include "engine/events/EventDispatcher.h"
#include "engine/label/Label.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoadingBar.h"
#include "game/app/DialogLayer.h"
#include "game/app/EventNames.h"
#include "game/app/LaunchHooks.h"
#include "game/app/ScreenHooks.h"
#include "game/app/SettingsKeys.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/MyRoomScene.h"
#include "game/scenes/RoomLoadingLayer.h"
#include "tests/game/scenes/HomeOwnerFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using lumicot::test::stepFrames;

using roomtest::sentCommands;

// Drives the loading scene without a server: run() starts it, answer() plays a reply, press()
// handles the dialog, and sentCommands() shows which requests went out.
class RoomLoadSceneTest : public roomtest::HomeOwnerTest {
protected:
    void SetUp() override
    {
        HomeOwnerTest::SetUp();
        // The player has a role by default, so loading does not turn off to role creation; the
        // test about that sets it back to false.
        CharacterManager::getInstance()->setHasRole(true);
    }
    void TearDown() override
    {
        // Test hooks may capture local variables by reference, so they are removed before another
        // test could call them.
        resetLaunchHooks();
        HomeOwnerTest::TearDown();
    }

    // Shows the scene and steps two frames so that its first step has run. The result is nullptr
    // if the scene's first child is not a RoomLoadScene, which callers assert on.
    RoomLoadScene* run(const RoomLoadConfig& config)
    {
        engine::Scene* scene = RoomLoadScene::createScene(config);
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(2);
        return dynamic_cast<RoomLoadScene*>(scene->getChildren().front());
    }

    static void answer(const char* event, int result, int error)
    {
        // The reply lives on the stack and is passed by address; the dispatch runs the listeners
        // before it returns, so they read it while it exists.
        ResponseInfo info{result, error, 0};
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event, &info);
        stepFrames(1);
    }

    // Lets the dialog arrive, presses one of its buttons, lets it leave.
    static void press(RoomLoadScene* scene, bool retry)
    {
        // The dialog moves in over several frames, and a tap computed too early would miss the
        // button; the second wait lets it leave and the chosen action run.
        stepFrames(60);
        ASSERT_NE(scene->getDialog(), nullptr);
        engine::ui::Button* button = retry ? scene->getDialog()->getDoneButton() : scene->getDialog()->getCancelButton();
        // The cancel button is absent for the first five failures, so asking for it then stops
        // here and not at a null pointer.
        ASSERT_NE(button, nullptr);
        const engine::Size size = button->getContentSize();
        lumicot::test::tap(button->convertToWorldSpace({size.width / 2, size.height / 2}));
        stepFrames(60);
    }

    // Gives an empty string when there is no dialog or no label, so a missing dialog shows up as a
    // failed text comparison, not a crash.
    static std::string dialogText(RoomLoadScene* scene)
    {
        return scene->getDialog() && scene->getDialog()->getContentLabel()
                   ? scene->getDialog()->getContentLabel()->getString()
                   : std::string();
    }

};

TEST(RoomLoadSceneTexts, ProgressTableAndErrorTexts)
{
    // The index is the step: step 5 stands at 35 percent and step 10 at 100. Steps outside 1 to 10
    // give 0, checked here with 0, 11 and -1.
    const int expected[] = {0, 5, 20, 25, 30, 35, 45, 50, 55, 70, 100, 0};
    for (int step = 0; step <= 11; ++step) EXPECT_EQ(RoomLoadScene::getProportionSum(step), expected[step]) << step;
    EXPECT_EQ(RoomLoadScene::getProportionSum(-1), 0);

    // Known network codes override the text of the step; other codes, such as 549 or 0, show the
    // step's own text. If that is empty, a general question to retry takes its place.
    const struct {
        int code;
        const char* text;
    } codes[] = {
        {-632, "连接失败，请检查网络状态后重试。"}, {-631, "连接失败，请检查网络状态后重试。"},
        {-622, "网络不给力，请检查网络状态后重试。"}, {-621, "网络不给力，请检查网络状态后重试。"},
        {-620, "网络不给力，请检查网络状态后重试。"}, {-601, "网络不给力，请检查网络状态后重试。"},
        {-602, "检测不到网络，请连接网络后重试。"},     {513, "步骤"}, {549, "步骤"}, {0, "步骤"},
    };
    for (const auto& row : codes) EXPECT_EQ(RoomLoadScene::networkErrorText(row.code, "步骤"), row.text) << row.code;
    EXPECT_EQ(RoomLoadScene::networkErrorText(527, ""), "加载失败，重试一次？");

    EXPECT_EQ(RoomLoadScene::downloadErrorText("connect: Network is unreachable"), "检测不到网络，请连接网络后重试。");
    EXPECT_EQ(RoomLoadScene::downloadErrorText("Operation timed out after 10 s"), "网络不给力，请检查网络状态后重试。");
    // A message that names no known network trouble falls back to the general download text.
    EXPECT_EQ(RoomLoadScene::downloadErrorText("404"), "下载失败，请检查网络状态后重新下载");
}

TEST_F(RoomLoadSceneTest, FailedStepOffersRetryFiveTimesAndCancelTheSixth)
{
    RoomLoadScene* scene = run(RoomLoadConfig(7));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getStep(), 1);
    ASSERT_EQ(sentCommands().size(), 1u);

    // The scene sent one request at the start and each retry adds one, so after the third failure
    // and its retry there are four.
    for (int failure = 1; failure <= 5; ++failure) {
        answer(EVENT_RES_TABLE_LOAD, -1, 549);
        ASSERT_TRUE(scene->isErrorDialogShown()) << failure;
        EXPECT_EQ(dialogText(scene), "资源列表信息下载失败，重试一次？");
        EXPECT_EQ(scene->getDialog()->getCancelButton(), nullptr);
        // A second failure while the dialog is up opens nothing and counts nothing.
        DialogLayer* open = scene->getDialog();
        answer(EVENT_RES_TABLE_LOAD, -1, 549);
        EXPECT_EQ(scene->getDialog(), open);
        // The counter equals the number of dialogs opened so far, though two failures were
        // dispatched in this round.
        EXPECT_EQ(scene->getErrorCount(), failure);
        press(scene, true);
        EXPECT_FALSE(scene->isErrorDialogShown());
        EXPECT_EQ(sentCommands().size(), size_t(failure + 1)) << "the retry sends the step again";
    }
    // The sixth failure brings the cancel button and an added line about returning to the login
    // screen. The counter starts again at 0. The code -632 also replaces the resource list text
    // with the connection text.
    answer(EVENT_RES_TABLE_LOAD, -1, -632);
    ASSERT_NE(scene->getDialog(), nullptr);
    EXPECT_EQ(dialogText(scene), "连接失败，请检查网络状态后重试。\n点击取消回到登录界面。");
    EXPECT_NE(scene->getDialog()->getCancelButton(), nullptr);
    EXPECT_EQ(scene->getErrorCount(), 0);

    bool loginShown = false;
    // Replaces the login screen with an empty scene and records the call, so the test sees where
    // cancel leads without building the real screen.
    launchHooks().createLoginScene = [&loginShown] {
        loginShown = true;
        return engine::Scene::create();
    };
    press(scene, false);
    EXPECT_TRUE(loginShown);
}

TEST_F(RoomLoadSceneTest, NoRoomToLoadOffersTheWayBackAtOnceAndSendsNothing)
{
    // A uid of 0 names no room. With the resource check off, the scene goes on to step 5 and stops
    // there without a request.
    RoomLoadConfig config(0);
    config.checkResList = false;
    RoomLoadScene* scene = run(config);
    ASSERT_NE(scene, nullptr);
    stepFrames(3);
    EXPECT_EQ(scene->getStep(), 5);
    EXPECT_TRUE(sentCommands().empty());
    EXPECT_EQ(dialogText(scene), "加载失败，重试一次？\n点击取消回到登录界面。");
    ASSERT_NE(scene->getDialog(), nullptr);
    EXPECT_NE(scene->getDialog()->getCancelButton(), nullptr);
    // Retry has nothing new to work with, so it ends at the same step with a new dialog and still
    // nothing sent.
    press(scene, true);
    EXPECT_EQ(scene->getStep(), 5);
    EXPECT_TRUE(sentCommands().empty());
    EXPECT_NE(scene->getDialog(), nullptr) << "the retry runs step 5 again, which offers the dialog again";
}

TEST_F(RoomLoadSceneTest, PlayerWithoutRoleGoesToRoleCreation)
{
    CharacterManager::getInstance()->setHasRole(false);
    RoomLoadConfig config(7);
    config.checkResList = false;
    config.loadRole = true;
    std::vector<std::pair<int64_t, int64_t>> asked;
    // Records the IDs handed to role creation; the first must be the 7 from the config.
    screenHooks().createRoleCreation = [&asked](int64_t uid, int64_t uin) -> engine::Scene* {
        asked.emplace_back(uid, uin);
        return engine::Scene::create();
    };
    RoomLoadScene* scene = run(config);
    ASSERT_NE(scene, nullptr);
    stepFrames(3);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, 7);
    EXPECT_TRUE(sentCommands().empty()) << "no role is asked for";
    // TearDown resets the launch hooks but not the screen hooks, and this one refers to a local
    // vector, so it is cleared here.
    resetScreenHooks();
}

TEST_F(RoomLoadSceneTest, VisitorModeReachesTheHomeRoomWithoutRequests)
{
    CharacterManager::getInstance()->setVisitorMode(true);
    // A hand-edited key: junk, a default ID, a number beyond 32 bits, and two real items.
    engine::UserDefault::getInstance()->setStringForKey(
        role_store_key, "abc,,12x,9000,99999999999999999999,210100001,,0,210200002,");
    // The resource check stays at its default and loadRole is on, yet no command may go out:
    // visitor mode alone has to skip the requests.
    RoomLoadConfig config(0);
    config.loadRole = true;
    RoomLoadScene* scene = run(config);
    ASSERT_NE(scene, nullptr);
    stepFrames(120);
    EXPECT_TRUE(sentCommands().empty());
    // The visitor's role is built locally and stored under uid 1.
    const KessaHouse::Protocol_RoleInfo role = CharacterManager::getInstance()->getRoleInfo(1);
    EXPECT_EQ(role.nickname, "未登录");
    EXPECT_EQ(role.part6, 300010002);
    EXPECT_EQ(role.part11, 300040000);
    // Of the stored entries, 12x is no whole number, 9000 is not above 10000 and the twenty-digit
    // one does not fit 32 bits; two remain, in their stored order.
    ASSERT_EQ(role.finery.size(), 2u) << "only whole numbers above 10000 within 32 bits are worn";
    EXPECT_EQ(role.finery[0].itemId, 210100001);
    EXPECT_EQ(role.finery[1].itemId, 210200002);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    bool home = false;
    for (engine::Node* child : running->getChildren()) home = home || dynamic_cast<MyRoomScene*>(child) != nullptr;
    EXPECT_TRUE(home);
}

TEST_F(RoomLoadSceneTest, LoadingLayerClampsAndKeepsTheBarAtFivePercentAtLeast)
{
    RoomLoadingLayer* layer = RoomLoadingLayer::create({1136, 640}, RoomLoadingLayer::kOwnRoomKind);
    ASSERT_NE(layer, nullptr);
    const struct {
        int in, shown;
        float bar;
    } rows[] = {{-3, 0, 5}, {0, 0, 5}, {3, 3, 5}, {42, 42, 42}, {100, 100, 100}, {180, 100, 100}};
    // The number and the bar are limited separately: 3 shows as 3 while the bar stays at 5, -3
    // shows as 0, and 180 becomes 100 for both.
    for (const auto& row : rows) {
        layer->setProgress(row.in);
        EXPECT_EQ(layer->getProgress(), row.shown);
        EXPECT_FLOAT_EQ(layer->getBar()->getPercent(), row.bar);
    }
}

TEST_F(RoomLoadSceneTest, LoadingAnimationStaysAboveTheBarAndOnScreen)
{
    const engine::Size screen{1136, 640};
    for (int kind : {RoomLoadingLayer::kOwnRoomKind, RoomLoadingLayer::kOtherRoomKind}) {
        RoomLoadingLayer* layer = RoomLoadingLayer::create(screen, kind);
        ASSERT_NE(layer, nullptr);
        // The layer is never added to a parent, so the test holds its own reference until the
        // matching release at the end of the loop.
        layer->retain();
        layer->startAnimation();
        ASSERT_NE(layer->getAnimation(), nullptr) << kind;
        const engine::Rect animation = layer->getAnimation()->getBoundingBox();
        // The animation's lower edge must clear the tops of both the bar and the percent label,
        // and its upper edge must stay below the screen height of 640.
        EXPECT_GT(animation.getMinY(), layer->getBarBackground()->getBoundingBox().getMaxY()) << kind;
        EXPECT_GT(animation.getMinY(), layer->getPercentLabel()->getBoundingBox().getMaxY()) << kind;
        EXPECT_LT(animation.getMaxY(), screen.height) << kind;
        // The animation is let go while the layer still exists, before the test gives up its
        // reference.
        layer->releaseAnimation();
        layer->release();
    }
}

} // namespace
