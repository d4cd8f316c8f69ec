// The catalogue's steps of the launch handler.
#include "game/catalogue/CatalogueLaunch.h"

#include "game/app/LaunchHooks.h"
#include "game/catalogue/FileTool.h"
#include "game/catalogue/ResTable.h"

// Stores two callbacks in the launch hooks, so the resource table is fetched and initialised only
// when its hook runs.
void installCatalogueLaunchHooks()
{
    LaunchHooks& hooks = launchHooks();
    hooks.resourceDirectories = [] { return FileTool::getResourceDir(); };
    hooks.initResourceTable = [] { ResTable::getInstance()->init(); };
}
