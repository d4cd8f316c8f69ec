// Returning to the login scene from anywhere in the scene stack.
#include "game/app/SceneManager.h"

#include "game/app/LaunchHooks.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

SceneManager* SceneManager::getInstance()
{
    static SceneManager instance;
    return &instance;
}

void SceneManager::popToRootScene()
{
    engine::Director::getInstance()->popToRootScene();
}

bool SceneManager::isRunningLoginScene()
{
    // The stack, not the scene on screen, tells what runs once this frame's changes apply:
    // a login scene pushed or replaced earlier in the same call chain counts.
    std::vector<engine::Scene*> stack = engine::Director::getInstance()->getSceneStack();
    if (stack.empty()) return true;
    return launchHooks().isLoginScene(stack.back());
}

void SceneManager::runLoginScene()
{
    if (isRunningLoginScene()) return;
    popToRootScene();
    engine::Scene* login = launchHooks().createLoginScene();
    if (login) engine::Director::getInstance()->replaceScene(login);
}
