// Logout: own user ID cleared, optional host logout, login scene as the only scene.
#include "game/app/Account.h"

#include "game/app/LaunchHooks.h"
#include "game/app/SceneManager.h"

Account* Account::getInstance()
{
    static Account instance;
    return &instance;
}

void Account::logoutAndExit()
{
    launchHooks().resetOwnUserId();
    launchHooks().hostLogout();
    SceneManager::getInstance()->runLoginScene();
}

void Account::logoutWithoutNexo()
{
    launchHooks().resetOwnUserId();
    SceneManager::getInstance()->runLoginScene();
}
