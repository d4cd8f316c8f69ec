// Logout through the shell's hook makes later request frames carry user ID 0.
#include "game/app/Account.h"
#include "game/app/LaunchHooks.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/ProtocolLaunch.h"

#include <gtest/gtest.h>

namespace {

TEST(ProtocolLaunchTest, LogoutForgetsTheOwnUserId)
{
    resetLaunchHooks();
    installProtocolLaunchHooks();
    launchHooks().createLoginScene = []() -> engine::Scene* { return nullptr; };
    launchHooks().hostLogout = [] {};
    CharacterManager::getInstance()->setOwnUserId(4242);

    Account::getInstance()->logoutWithoutNexo();
    EXPECT_EQ(CharacterManager::getInstance()->getOwnUserId(), 0);
    resetLaunchHooks();
}

} // namespace
