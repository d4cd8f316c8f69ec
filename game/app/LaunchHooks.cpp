// Default start-up hooks, used until the subsystem that owns each step installs its own.
#include "game/app/LaunchHooks.h"

#include "game/app/StartScene.h"
#include "game/app/UserAccount.h"
#include "host/HostServices.h"

namespace {

LaunchHooks defaultHooks()
{
    LaunchHooks hooks;
    hooks.resourceDirectories = [] {
        host::HostServices* services = host::services();
        return services ? services->getAssetsResourceDir() : std::vector<std::string>{};
    };
    hooks.initResourceTable = [] {};
    hooks.createLoginScene = []() -> engine::Scene* { return StartScene::create(); };
    // Looks the login hook up when called, so a replacement installed later also changes the first
    // scene.
    hooks.createFirstScene = [] { return launchHooks().createLoginScene(); };
    hooks.isLoginScene = [](engine::Scene* scene) { return dynamic_cast<StartScene*>(scene) != nullptr; };
    hooks.updateAppVersionInfo = [] {};
    hooks.resetOwnUserId = [] {};
    hooks.hostLogout = [] { UserAccount::getInstance()->logout(); };
    return hooks;
}

} // namespace

LaunchHooks& launchHooks()
{
    static LaunchHooks hooks = defaultHooks();
    return hooks;
}

void resetLaunchHooks()
{
    launchHooks() = defaultHooks();
}
