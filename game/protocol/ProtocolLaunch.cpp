// The protocol's part of logout.
#include "game/protocol/ProtocolLaunch.h"

#include "game/app/LaunchHooks.h"
#include "game/avatar/CharacterManager.h"

// Fills the reset hook with a lambda that looks up the character manager only when run.
void installProtocolLaunchHooks()
{
    launchHooks().resetOwnUserId = [] { CharacterManager::getInstance()->setOwnUserId(0); };
}
