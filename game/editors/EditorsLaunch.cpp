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
#include "game/editors/CustomFaceScene.h"
#include "game/editors/DecoScene.h"
#include "game/editors/browser/CateButton.h"
#include "game/editors/browser/PageButtonLayer.h"
#include "game/editors/browser/PageLayer.h"
#include "game/editors/browser/PageViewManager.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Connects the editors to the rest of the game: it fills the screen hooks that open them and
// registers named points by which a script finds their controls. Each point looks up the running
// scene when asked, picks a card, tab or ring button from its arguments and yields the centre of
// that node in world coordinates. A point answers false when no suitable editor is running, the
// arguments do not fit or the control is not shown.
DecoScene* runningEditor()
{
    return DecoScene::fromScene(engine::Director::getInstance()->getRunningScene());
}

// Visible all the way up, so a point is never found on a hidden panel.
bool centreOfShown(engine::Node* node, engine::Vec2& out)
{
    // Lookups that found nothing pass their null straight in, so callers need no check of their
    // own.
    if (!node) return false;
    for (engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    const engine::Size& size = node->getContentSize();
    // Half the size is the middle in the node's own space: a button of 200 by 80 gives (100, 40),
    // which is then converted to world coordinates. The result is written only on success.
    out = node->convertToWorldSpace({size.width / 2, size.height / 2});
    return true;
}

// Accepts exactly one argument that is a number to its last character: "12" and "-1" pass, "12a"
// and an empty text do not. The output may be overwritten even when the answer is false, so it
// counts only after true.
bool wholeNumber(const std::vector<std::string>& args, int& out)
{
    if (args.size() != 1 || args[0].empty()) return false;
    char* end = nullptr;
    out = int(std::strtol(args[0].c_str(), &end, 10));
    return *end == '\0';
}

// The closet and the face editor share the paged browser: card N is the one whose button
// carries N on the page on view, and a tab is the category button of the row carrying the ID.
struct BrowserView {
    // These point into the running scene and are not owned, so a view is good for one lookup and
    // must not be kept.
    PageViewManager* pages = nullptr;
    engine::ui::ScrollView* tabs = nullptr;
    std::vector<int> itemIds; // what the list shows, in card order
};

// Fills the view from whichever of the two screens is running. On any other scene it returns false
// and leaves the view untouched.
bool runningBrowser(BrowserView& view)
{
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (ClosetScene* closet = ClosetScene::fromScene(scene)) {
        view.pages = closet->getPageViewManager();
        view.tabs = closet->getMenu();
        for (const auto& item : closet->getShownItems()) view.itemIds.push_back(item->getId());
        return true;
    }
    if (CustomFaceScene* editor = CustomFaceScene::fromScene(scene)) {
        view.pages = editor->getPageViewManager();
        view.tabs = editor->getTabRow();
        for (const auto& item : editor->getShownItems()) view.itemIds.push_back(item->getId());
        return true;
    }
    return false;
}

engine::Node* browserCard(const BrowserView& view, int index)
{
    if (!view.pages || index < 0) return nullptr;
    for (int node = 0; node < 3; ++node) {
        PageLayer* layer = view.pages->getPageNode(node);
        // Of the three page nodes only the one showing the current page counts, so a card on a
        // neighbouring page is not found until the browser has turned to it.
        if (!layer || layer->getLayerIdx() != view.pages->getCurrentPage()) continue;
        for (engine::Node* child : layer->getChildren()) {
            auto* card = dynamic_cast<PageButtonLayer*>(child);
            if (card && card->getButton() && card->getButton()->getTag() == index) return card->getButton();
        }
    }
    return nullptr;
}

engine::Node* browserTab(const BrowserView& view, int id)
{
    if (!view.tabs) return nullptr;
    for (engine::Node* child : view.tabs->getInnerContainer()->getChildren()) {
        // The cast skips children of the row that are not category buttons, even if they carry the
        // same tag.
        if (auto* tab = dynamic_cast<CateButton*>(child); tab && tab->getTag() == id) return tab;
    }
    return nullptr;
}

} // namespace

// Fills the hooks and registers the script points in one call. The hooks capture nothing and build
// a fresh scene at each use, so no editor needs to exist yet.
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
        // The decoration editor is asked first and takes only a card number; the form with an item
        // ID is for the closet and the face editor.
        if (DecoScene* editor = runningEditor())
            return wholeNumber(args, index) && centreOfShown(editor->cardButton(index), out);
        BrowserView view;
        if (!runningBrowser(view)) return false;
        // `@card:item,ID`: the card of that catalogue item, so a script need not know the order.
        if (args.size() == 2 && args[0] == "item") {
            const std::vector<std::string> id = {args[1]};
            int wanted = 0;
            if (!wholeNumber(id, wanted)) return false;
            const auto at = std::find(view.itemIds.begin(), view.itemIds.end(), wanted);
            if (at == view.itemIds.end()) return false;
            // The place in the shown list is the card number: with items 301, 305 and 309 on show,
            // asking for 305 gives card 1. An item outside the list has already answered false.
            index = static_cast<int>(at - view.itemIds.begin());
        } else if (!wholeNumber(args, index)) {
            return false;
        }
        return centreOfShown(browserCard(view, index), out);
    });
    engine::registerScriptPoint("tab", [](const std::vector<std::string>& args, engine::Vec2& out) {
        int id = 0;
        DecoScene* editor = runningEditor();
        if (!editor) {
            BrowserView view;
            // Checked from left to right, so the tab row is searched only when a browser is
            // running and the ID is valid.
            return runningBrowser(view) && wholeNumber(args, id) && centreOfShown(browserTab(view, id), out);
        }
        if (!wholeNumber(args, id)) return false;
        // In the decoration editor -1 stands for the button that returns to the categories; other
        // numbers are looked up as category tabs. The casts give both branches one common type.
        engine::Node* target = id == -1 ? static_cast<engine::Node*>(editor->getCategoryReturnButton())
                                        : static_cast<engine::Node*>(editor->categoryTab(id));
        return centreOfShown(target, out);
    });
    engine::registerScriptPoint("ring", [](const std::vector<std::string>& args, engine::Vec2& out) {
        DecoScene* editor = runningEditor();
        // The ring points need the circle menu to exist and exactly one name; an unknown name
        // falls through the table to false.
        if (!editor || !editor->getCircleMenu() || args.size() != 1) return false;
        static const std::pair<const char*, CircleMenuButtonIndex> names[] = {
            {"delete", CircleMenuButtonDelete}, {"confirm", CircleMenuButtonConfirm},
            {"rotate", CircleMenuButtonRotate}, {"move", CircleMenuButtonMove}};
        for (const auto& [name, index] : names)
            if (args[0] == name) return centreOfShown(editor->getCircleMenu()->getButton(index), out);
        return false;
    });
}
