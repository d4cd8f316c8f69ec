// The role creation and closet entries of the screen hooks.
#include "game/editors/EditorScreenHooks.h"

#include "game/app/ScreenHooks.h"
#include "game/editors/ClosetScene.h"
#include "game/editors/CreateRoleScene.h"

void installEditorScreenHooks()
{
    ScreenHooks& hooks = screenHooks();
    hooks.createRoleCreation = [](int64_t uid, int64_t uin) { return CreateRoleScene::createSceneWithUID(uid, uin); };
    hooks.createCloset = [] { return ClosetScene::createScene(); };
}
