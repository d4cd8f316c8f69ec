// The account subsystem's start-up steps: the version check, the login scene, visitor mode.
#include "game/account/AccountLaunch.h"

#include "game/account/LoginScene.h"
#include "game/account/RoleShareScene.h"
#include "game/account/SocialScreenHooks.h"
#include "game/account/SettingScene.h"
#include "game/account/SystemInfo.h"
#include "game/app/LaunchHooks.h"
#include "game/app/UserAccount.h"
#include "game/app/ScreenHooks.h"
#include "game/editors/EditorsLaunch.h"

// Fills the launch and screen hook tables with functions that build the account screens or reach
// the version information. Nothing is built or fetched here by these functions themselves: each
// runs when its hook is called. The panel hooks hand on whatever create returned, null included,
// and prepare the panel only when there is one.
void installAccountLaunchHooks(bool visitor)
{
    LaunchHooks& hooks = launchHooks();
    hooks.updateAppVersionInfo = [] { SystemInfo::getInstance()->updateAppVersionInfo(); };
    hooks.createLoginScene = [] { return LoginScene::createScene(); };
    // A dynamic_cast of a null pointer gives null, so a null scene simply answers false.
    hooks.isLoginScene = [](engine::Scene* scene) { return dynamic_cast<LoginWrapScene*>(scene) != nullptr; };
    screenHooks().createSettings = [](std::function<void()> onClose) -> engine::Node* {
        SettingScene* panel = SettingScene::create();
        if (panel) panel->setCloseCallBack(std::move(onClose));
        return panel;
    };
    // Without visitor this slot is left as it was, not cleared.
    if (visitor) hooks.createFirstScene = [] { return LoginScene::createVisitorScene(); };
    installSocialScreenHooks();
    installEditorScreenHooks();
    screenHooks().createRoleSharePanel = [](Character* preview) -> engine::Node* {
        RoleShareScene* panel = RoleShareScene::create();
        if (panel) panel->generateSnap(preview);
        return panel;
    };
    screenHooks().openUpdatePage = [] {
        UserAccount::getInstance()->updateApp(SystemInfo::getInstance()->getUpdateUrl());
    };
}
