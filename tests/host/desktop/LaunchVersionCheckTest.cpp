// The game's launch against a real server that asks for an update: half a second after start
// the version check goes to the server through the desktop host, and its answer brings the
// update dialog; its button opens the update address.
#include "tests/support/EngineTest.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include "engine/label/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "game/account/AccountLaunch.h"
#include "game/account/SystemInfo.h"
#include "game/app/AppDelegate.h"
#include "game/app/DialogLayer.h"
#include "game/app/LaunchHooks.h"
#include "game/app/StartScene.h"
#include "game/protocol/SocketProxy.h"
#include "host/desktop/DesktopHostServices.h"

#include <SDL.h>

namespace {

// Runs the real launch against a local server process that answers the version check with update
// code 2, and steps frames by hand until the dialog shows. The counting host sits between the
// launch hooks and the network, so requests can be counted while they still go out. Services,
// hooks, search paths and SystemInfo are shared by the whole process, so the test sets them up
// before the launch and restores or clears them at the end.
class LaunchVersionCheckTest : public lumicot::test::EngineTest {};

// The desktop host, counting the version checks it is asked for.
class CountingHost : public host::DesktopHostServices {
public:
    // Counts first and then forwards to the base class, so the request still goes to the server
    // and an answer can come back.
    void checkUpdateInfo() override
    {
        ++updateChecks;
        DesktopHostServices::checkUpdateInfo();
    }
    int updateChecks = 0;
};

TEST_F(LaunchVersionCheckTest, UpdateDialogHalfASecondAfterLaunch)
{
    testing_support::TempDirectory dir;
    lumicot::test::ServerProcess server(dir / "server", {"--update-code", "2", "--update-text", "有新版本，请更新。",
                                                         "--update-url", "https://example.invalid/lumicot"});
    ASSERT_TRUE(server.start());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const std::vector<std::string> previous = engine::FileUtils::getInstance()->getSearchPaths();
    engine::FileUtils::getInstance()->setWritablePath(dir.path());
    // SystemInfo is a singleton, so update values from an earlier test could otherwise satisfy the
    // checks below.
    SystemInfo::destroyInstance();

    host::DesktopNetwork::Settings settings;
    settings.address.httpPort = server.httpPort();
    settings.address.gamePort = server.gamePort();
    CountingHost services;
    std::vector<std::vector<std::string>> opened;
    // Records the arguments and reports success, so the tap on the button starts no browser.
    services.setLauncher([&](const std::vector<std::string>& arguments) {
        opened.push_back(arguments);
        return true;
    });
    services.attachNetwork(std::make_unique<host::DesktopNetwork>(settings, host::DesktopNetwork::hostBridge()));
    host::setServices(&services);
    resetLaunchHooks();
    installAccountLaunchHooks();
    // Set after the reset and the install, so that neither can overwrite these two hooks.
    launchHooks().resourceDirectories = [] { return std::vector<std::string>{std::string(LUMICOT_SOURCE_DIR) + "/content/"}; };
    launchHooks().createLoginScene = []() -> engine::Scene* { return StartScene::create(); };

    {
        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        // At 60 frames a second, half a second is 30 frames: 29 stay just below it, and 3 more
        // make 32, just past it.
        lumicot::test::stepFrames(29);
        EXPECT_EQ(services.updateChecks, 0) << "not asked before half a second";
        lumicot::test::stepFrames(3);
        EXPECT_EQ(services.updateChecks, 1);

        // Searches again on every call, because the dialog comes and goes during the test. A
        // missing notification node, an empty one or a first child of another type all give null.
        auto dialog = [] {
            engine::Node* holder = engine::Director::getInstance()->getNotificationNode();
            return holder && !holder->getChildren().empty() ? dynamic_cast<DialogLayer*>(holder->getChildren().front())
                                                             : nullptr;
        };
        // The answer crosses a real socket and has no fixed frame, so each try steps one frame and
        // looks again.
        ASSERT_TRUE(testing_support::pumpUntil([&] {
            lumicot::test::stepFrames(1);
            return dialog() != nullptr;
        }));
        EXPECT_EQ(SystemInfo::getInstance()->getUpdateCode(), 2);
        EXPECT_EQ(dialog()->getContentLabel()->getString(), "有新版本，请更新。");
        EXPECT_EQ(dialog()->getCancelButton(), nullptr);
        EXPECT_TRUE(SystemInfo::getInstance()->isDialogShowing());

        engine::ui::Button* done = dialog()->getDoneButton();
        const engine::Size size = done->getContentSize();
        // The content size is in the button's own coordinates, so half of it is the centre, which
        // is then converted to the world point that the tap needs.
        lumicot::test::tap(done->convertToWorldSpace({size.width / 2, size.height / 2}));
        lumicot::test::stepFrames(2);
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_FALSE(SystemInfo::getInstance()->isDialogShowing());
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], (std::vector<std::string>{"xdg-open", "https://example.invalid/lumicot"}));
        EXPECT_EQ(services.updateChecks, 1) << "the launch asks once";
        lumicot::test::resetDirector();
    }
    SystemInfo::destroyInstance();
    SocketProxy::getInstance()->registerCallback(nullptr);
    // The services object is a local, so the global pointer to it must be cleared before the
    // function returns.
    host::setServices(nullptr);
    resetLaunchHooks();
    engine::FileUtils::getInstance()->setSearchPaths(previous);
    engine::GLView::install(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
