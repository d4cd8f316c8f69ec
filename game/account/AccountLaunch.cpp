// The account subsystem's start-up step.
#include "game/account/AccountLaunch.h"

#include "game/account/SocialScreenHooks.h"
#include "game/account/SystemInfo.h"
#include "game/app/LaunchHooks.h"

void installAccountLaunchHooks()
{
    launchHooks().updateAppVersionInfo = [] { SystemInfo::getInstance()->updateAppVersionInfo(); };
    installSocialScreenHooks();
}
