// The protocol's part of logout.
#include "game/protocol/ProtocolLaunch.h"

#include "game/app/LaunchHooks.h"
#include "game/protocol/OwnUserId.h"

void installProtocolLaunchHooks()
{
    launchHooks().resetOwnUserId = [] { OwnUserId::set(0); };
}
