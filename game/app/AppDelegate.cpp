// Start-up in the order the rest of the game relies on: resources, resource table, view,
// first scene, delayed version check, tail information.
#include "game/app/AppDelegate.h"

#include "game/app/GameFont.h"
#include "game/app/LaunchHooks.h"
#include "game/app/PushButton.h"
#include "game/app/TailInformation.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/ui/Text.h"

// Takes the application from launch to its first running scene and handles its moves to the
// background and back. The search paths come first because everything loaded later is looked up
// through them. The default font and the button type are set before the first scene is created,
// since that scene may already build its widgets from them. A missing view or first scene ends the
// launch with false.
void AppDelegate::setResourceSearchPath()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = launchHooks().resourceDirectories();
    const std::vector<std::string>& existing = files->getSearchPaths();
    // Host folders stay ahead of the existing ones: with {A} from the host and {B} already set,
    // the order becomes A, B.
    paths.insert(paths.end(), existing.begin(), existing.end());
    files->setSearchPaths(paths);

    std::vector<std::string> resolutions = files->getSearchResolutionsOrder();
    resolutions.insert(resolutions.begin(), kResolutionDirectory);
    files->setSearchResolutionsOrder(resolutions);
}

bool AppDelegate::applicationDidFinishLaunching()
{
    setResourceSearchPath();
    launchHooks().initResourceTable();

    engine::Director* director = engine::Director::getInstance();
    // A view installed beforehand is kept; one is created only when there is none.
    if (!engine::GLView::getInstalled()) {
        engine::GLView* view = engine::GLView::create("Lumicot");
        if (!view) return false;
        engine::GLView::install(view);
    }
    // The design height stays 640 and the width follows the screen's shape: a 1920x1080 screen
    // gives a width of about 1138.
    engine::GLView::getInstalled()->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::FIXED_HEIGHT);
    director->setAnimationInterval(1.0 / 60.0);

    // Every text and button the screens build, in code or from layout files, is the game's.
    engine::ui::setDefaultFontFile(kGameFontFile);
    PushButton::installAsLayoutButton();

    engine::Scene* first = launchHooks().createFirstScene();
    if (!first) {
        engine::log("AppDelegate: the first scene could not be built");
        return false;
    }
    director->runWithScene(first);

    // Zero repeats with a delay of 0.5 make this a single call half a second after launch.
    director->getScheduler()->schedule([](float) { launchHooks().updateAppVersionInfo(); }, this, 0, 0, 0.5f,
                                       false, kLaunchDelayKey);
    // A refused request is only logged; the launch still counts as successful.
    if (!requestTailInformation()) engine::log("AppDelegate: the tail-information request was refused");
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    engine::Director::getInstance()->stopAnimation();
}

void AppDelegate::applicationWillEnterForeground()
{
    engine::Director::getInstance()->startAnimation();
    launchHooks().updateAppVersionInfo();
}
