// The editors joining the game: the screen hooks that reach them.
#include "game/editors/EditorsLaunch.h"

#include "game/app/ScreenHooks.h"
#include "game/editors/DecoScene.h"

void installEditorScreenHooks()
{
    screenHooks().createDecorationEditor = [](bool openWithInventory) {
        return DecoScene::createScene(openWithInventory);
    };
}
