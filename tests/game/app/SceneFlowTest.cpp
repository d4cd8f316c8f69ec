// Start-up order, the way back to the login scene, and logout.
#include "game/app/Account.h"
#include "game/app/AppDelegate.h"
#include "game/app/LaunchHooks.h"
#include "game/app/SceneManager.h"
#include "game/app/StartScene.h"

#include "engine/label/Label.h"
#include "engine/ui/Text.h"
#include "game/app/GameFont.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineTest.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Director;

// Drives scene changes, logout, application launch and the start screen's tip timer by calling the
// game objects directly and stepping frames by hand. Where a test needs to see what the game asks
// of its surroundings, it fills the launch hooks with lambdas that count or record their calls.
// The hooks and the file search settings are shared by the whole process, so the fixture clears
// the former on both sides of a test and puts the latter back afterwards. Time passes only through
// stepFrames, which makes the timer checks exact to a frame.
class SceneFlowTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        resetLaunchHooks();
        files_ = engine::FileUtils::getInstance();
        savedPaths_ = files_->getSearchPaths();
        // Saved although SetUp leaves it alone, because setResourceSearchPath adds the resolution
        // folder to this list.
        savedResolutions_ = files_->getSearchResolutionsOrder();
        files_->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
    }
    void TearDown() override
    {
        // Hooks set by a test capture its local variables by reference, and those are gone by now.
        // Clearing the hooks first keeps the rest of the teardown, and the next test, from calling
        // into them.
        resetLaunchHooks();
        files_->setSearchPaths(savedPaths_);
        files_->setSearchResolutionsOrder(savedResolutions_);
        EngineTest::TearDown();
    }

    engine::FileUtils* files_ = nullptr;
    std::vector<std::string> savedPaths_, savedResolutions_;
};

TEST_F(SceneFlowTest, RunLoginSceneFromAPushedSceneLeavesTheStartScreenAlone)
{
    Director* director = Director::getInstance();
    director->runWithScene(engine::Scene::create());
    lumicot::test::stepFrames(1);
    // The second scene gives the stack a depth of two, so the later count of one shows that the
    // pushed scene and the one beneath it have both gone.
    director->pushScene(engine::Scene::create());
    lumicot::test::stepFrames(1);
    ASSERT_EQ(director->getSceneCount(), 2u);

    SceneManager::getInstance()->runLoginScene();
    lumicot::test::stepFrames(1);

    ASSERT_EQ(director->getSceneCount(), 1u);
    EXPECT_NE(dynamic_cast<StartScene*>(director->getRunningScene()), nullptr);
    EXPECT_TRUE(SceneManager::getInstance()->isRunningLoginScene());
}

TEST_F(SceneFlowTest, RunLoginSceneDoesNothingWhenNoSceneOrTheLoginSceneRuns)
{
    int built = 0;
    launchHooks().createLoginScene = [&]() -> engine::Scene* {
        ++built;
        return StartScene::create();
    };
    Director* director = Director::getInstance();

    // With no scene at all the manager already reports the login scene as running, so
    // runLoginScene returns without calling the hook and the scene count stays at zero.
    EXPECT_TRUE(SceneManager::getInstance()->isRunningLoginScene());
    SceneManager::getInstance()->runLoginScene();
    EXPECT_EQ(built, 0);
    EXPECT_EQ(director->getSceneCount(), 0u);

    StartScene* start = StartScene::create();
    director->runWithScene(start);
    lumicot::test::stepFrames(1);
    SceneManager::getInstance()->runLoginScene();
    lumicot::test::stepFrames(1);
    EXPECT_EQ(built, 0);
    // Comparing the pointer shows that the same start scene is still there, not a fresh one of the
    // same type.
    EXPECT_EQ(director->getRunningScene(), start);
}

TEST_F(SceneFlowTest, LogoutClearsTheUserIdThenLogsOutOfTheHostThenShowsLogin)
{
    std::vector<std::string> calls;
    launchHooks().resetOwnUserId = [&] { calls.push_back("reset"); };
    launchHooks().hostLogout = [&] { calls.push_back("host"); };
    launchHooks().createLoginScene = [&]() -> engine::Scene* {
        calls.push_back("login");
        return StartScene::create();
    };
    Director::getInstance()->runWithScene(engine::Scene::create());
    lumicot::test::stepFrames(1);

    Account::getInstance()->logoutAndExit();
    // Checked without stepping a frame: the three hooks have run by the time logoutAndExit
    // returns.
    EXPECT_EQ(calls, (std::vector<std::string>{"reset", "host", "login"}));

    calls.clear();
    // The first logout left the login scene in place, and runLoginScene does nothing while that
    // one runs. A plain scene has to take over first, or the second logout would record no
    // "login".
    Director::getInstance()->replaceScene(engine::Scene::create());
    lumicot::test::stepFrames(1);
    Account::getInstance()->logoutWithoutNexo();
    // This variant differs only in leaving out the host's logout.
    EXPECT_EQ(calls, (std::vector<std::string>{"reset", "login"}));
}

TEST_F(SceneFlowTest, HostResourceFoldersGoFirstAndTheResolutionFolderIsTriedFirst)
{
    files_->setSearchPaths({"/existing/"});
    files_->setSearchResolutionsOrder({"hd"});
    // Both host folders must land ahead of the existing path and keep their own order: a, b,
    // existing.
    launchHooks().resourceDirectories = [] { return std::vector<std::string>{"/host/a/", "/host/b/"}; };

    AppDelegate app;
    app.setResourceSearchPath();

    std::vector<std::string> paths = files_->getSearchPaths();
    ASSERT_GE(paths.size(), 3u);
    EXPECT_NE(paths[0].find("/host/a"), std::string::npos);
    EXPECT_NE(paths[1].find("/host/b"), std::string::npos);
    EXPECT_NE(paths[2].find("/existing"), std::string::npos);
    std::vector<std::string> resolutions = files_->getSearchResolutionsOrder();
    ASSERT_GE(resolutions.size(), 2u);
    // rfind with position 0 is a prefix test, so whatever follows the folder name, such as a
    // trailing slash, does not matter.
    EXPECT_EQ(resolutions[0].rfind("1136x640", 0), 0u);
    EXPECT_EQ(resolutions[1].rfind("hd", 0), 0u);
}

// The launch handler with a real (offscreen) view: its steps in order, the delayed version
// check, and the background handler stopping the frame loop.
TEST_F(SceneFlowTest, LaunchRunsItsStepsInOrderAndChecksTheVersionHalfASecondLater)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::vector<std::string> calls;
    int versionChecks = 0;
    // This hook replaces the search paths' host part with the committed content, so the launch
    // finds its real files there.
    launchHooks().resourceDirectories = [&] {
        calls.push_back("resources");
        return std::vector<std::string>{std::string(LUMICOT_SOURCE_DIR) + "/content/"};
    };
    launchHooks().initResourceTable = [&] { calls.push_back("table"); };
    launchHooks().createLoginScene = [&]() -> engine::Scene* {
        calls.push_back("login");
        return StartScene::create();
    };
    launchHooks().updateAppVersionInfo = [&] { ++versionChecks; };

    {
        // The inner scope ends the delegate's life before the view is removed and the video
        // subsystem is shut down below.
        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        // All three are recorded before any frame is stepped, so the login scene is built inside
        // the launch call itself.
        EXPECT_EQ(calls, (std::vector<std::string>{"resources", "table", "login"}));
        ASSERT_NE(engine::GLView::getInstalled(), nullptr);
        EXPECT_EQ(Director::getInstance()->getVisibleSize().height, 640);
        EXPECT_EQ(engine::ui::getDefaultFontFile(), kGameFontFile);

        lumicot::test::stepFrames(29); // 0.483 s
        EXPECT_EQ(versionChecks, 0);
        // 29 + 3 = 32 frames make 0.533 s, just past the half second; the 60 frames after that
        // would show a repeating timer.
        lumicot::test::stepFrames(3);
        EXPECT_EQ(versionChecks, 1);
        lumicot::test::stepFrames(60);
        EXPECT_EQ(versionChecks, 1) << "the launch check runs once";

        unsigned long frames = Director::getInstance()->getTotalFrames();
        app.applicationDidEnterBackground();
        lumicot::test::stepFrames(5);
        // In the background the stepped frames are not counted, so the total stays where it was.
        EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames);
        app.applicationWillEnterForeground();
        // Coming to the foreground checks the version at once, without the launch delay and before
        // a frame is stepped.
        EXPECT_EQ(versionChecks, 2);
        lumicot::test::stepFrames(1);
        EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames + 1);
        lumicot::test::resetDirector();
    }
    // The view is uninstalled while SDL video is still up, and the quit then balances the
    // SDL_InitSubSystem call above.
    engine::GLView::install(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(SceneFlowTest, StartScreenTipsChangeEveryThreeSecondsAndComeBackToTheFirst)
{
    StartScene* start = StartScene::create();
    ASSERT_NE(start, nullptr);
    Director::getInstance()->runWithScene(start);
    lumicot::test::stepFrames(1);
    EXPECT_EQ(start->getTipIndex(), 0u);
    lumicot::test::stepFrames(181, 1.0f / 60); // just past three seconds
    EXPECT_EQ(start->getTipIndex(), 1u);
    lumicot::test::stepFrames(60);          // the fade has ended: the new tip is fully shown
    EXPECT_EQ(start->getTipLabel()->getOpacity(), 255);
    // Nine more changes take the index from 1 through 9 and back to 0. By then about 31 seconds
    // have passed, between the tenth change at 30 and the eleventh at 33.
    for (int i = 0; i < 9; ++i) lumicot::test::stepFrames(180);
    EXPECT_EQ(start->getTipIndex(), 0u);
}

TEST_F(SceneFlowTest, ATapOnTheStartScreenShowsTheNextTipAndRestartsTheTimer)
{
    StartScene* start = StartScene::create();
    ASSERT_NE(start, nullptr);
    Director::getInstance()->runWithScene(start);
    lumicot::test::stepFrames(120, 1.0f / 60); // two seconds: the first tip still shows
    ASSERT_EQ(start->getTipIndex(), 0u);
    lumicot::test::tap({568, 320});
    EXPECT_EQ(start->getTipIndex(), 1u);
    // 120 + 170 frames are 4.83 s from the start but only 2.83 s from the tap. A timer that had
    // kept running would have moved on to tip 2 already.
    lumicot::test::stepFrames(170, 1.0f / 60); // past the old timer's three seconds, not the new one's
    EXPECT_EQ(start->getTipIndex(), 1u);
    // 170 + 15 = 185 frames are 3.08 s after the tap, so the restarted timer has now fired once.
    lumicot::test::stepFrames(15, 1.0f / 60);
    EXPECT_EQ(start->getTipIndex(), 2u);
}

} // namespace
