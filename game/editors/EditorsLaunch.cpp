// The editors joining the game: the screen hooks that reach them, and their script points.
#include "game/editors/EditorsLaunch.h"

#include "engine/platform/ScriptPoints.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/PushButton.h"
#include "game/app/ScreenHooks.h"
#include "game/editors/CircleMenu.h"
#include "game/editors/ClosetScene.h"
#include "game/editors/CreateRoleScene.h"
#include "game/editors/DecoScene.h"

#include <cstdlib>

namespace {

DecoScene* runningEditor()
{
    return DecoScene::fromScene(engine::Director::getInstance()->getRunningScene());
}

// Visible all the way up, so a point is never found on a hidden panel.
bool centreOfShown(engine::Node* node, engine::Vec2& out)
{
    if (!node) return false;
    for (engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const engine::Size& size = node->getContentSize();
    out = node->convertToWorldSpace({size.width / 2, size.height / 2});
    return true;
}

bool wholeNumber(const std::vector<std::string>& args, int& out)
{
    if (args.size() != 1 || args[0].empty()) return false;
    char* end = nullptr;
    out = int(std::strtol(args[0].c_str(), &end, 10));
    return *end == '\0';
}

} // namespace

void installEditorScreenHooks()
{
    ScreenHooks& hooks = screenHooks();
    hooks.createDecorationEditor = [](bool openWithInventory) { return DecoScene::createScene(openWithInventory); };
    hooks.createRoleCreation = [](int64_t uid, int64_t uin) { return CreateRoleScene::createSceneWithUID(uid, uin); };
    hooks.createCloset = [] { return ClosetScene::createScene(); };
    registerEditorScriptPoints();
}

void registerEditorScriptPoints()
{
    engine::registerScriptPoint("card", [](const std::vector<std::string>& args, engine::Vec2& out) {
        int index = 0;
        DecoScene* editor = runningEditor();
        return editor && wholeNumber(args, index) && centreOfShown(editor->cardButton(index), out);
    });
    engine::registerScriptPoint("tab", [](const std::vector<std::string>& args, engine::Vec2& out) {
        int id = 0;
        DecoScene* editor = runningEditor();
        if (!editor || !wholeNumber(args, id)) return false;
        engine::Node* target = id == -1 ? static_cast<engine::Node*>(editor->getCategoryReturnButton())
                                        : static_cast<engine::Node*>(editor->categoryTab(id));
        return centreOfShown(target, out);
    });
    engine::registerScriptPoint("ring", [](const std::vector<std::string>& args, engine::Vec2& out) {
        DecoScene* editor = runningEditor();
        if (!editor || !editor->getCircleMenu() || args.size() != 1) return false;
        static const std::pair<const char*, CircleMenuButtonIndex> names[] = {
            {"delete", CircleMenuButtonDelete}, {"confirm", CircleMenuButtonConfirm},
            {"rotate", CircleMenuButtonRotate}, {"move", CircleMenuButtonMove}};
        for (const auto& [name, index] : names)
            if (args[0] == name) return centreOfShown(editor->getCircleMenu()->getButton(index), out);
        return false;
    });
}
