// The dialog's points for run scripts.
#include "game/app/DialogScriptPoints.h"

#include "engine/platform/ScriptPoints.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "game/app/DialogLayer.h"

namespace {

// The last dialog found depth first is the one drawn on top.
DialogLayer* topDialog(engine::Node* node)
{
    // A hidden node rules out its whole subtree, so a dialog under an invisible parent is not
    // found.
    if (!node || !node->isVisible()) return nullptr;
    DialogLayer* found = dynamic_cast<DialogLayer*>(node);
    // Later children overwrite earlier finds, and a dialog nested inside another replaces the
    // outer one.
    for (engine::Node* child : node->getChildren())
        if (DialogLayer* inner = topDialog(child)) found = inner;
    return found;
}

} // namespace

void registerDialogScriptPoints()
{
    engine::registerScriptPoint("dialog", [](const std::vector<std::string>& args, engine::Vec2& out) {
        // Exactly one argument is accepted, "done" or "cancel"; for anything else the point stays
        // unresolved.
        if (args.size() != 1 || (args[0] != "done" && args[0] != "cancel")) return false;
        engine::Director* director = engine::Director::getInstance();
        DialogLayer* dialog = topDialog(director->getNotificationNode());
        if (!dialog) dialog = topDialog(director->getRunningScene());
        if (!dialog) return false;
        engine::ui::Button* button = args[0] == "done" ? dialog->getDoneButton() : dialog->getCancelButton();
        // The getter gives null for a button the dialog was created without, so asking for
        // "cancel" on a dialog with only a done button fails here.
        if (!button || !button->isVisible()) return false;
        const engine::Size& size = button->getContentSize();
        // The button's centre in its own coordinates, (100, 30) for a 200x60 button, converted to
        // world space.
        out = button->convertToWorldSpace({size.width / 2, size.height / 2});
        return true;
    });
}
