// Named points of run scripts, and the engine's widget point.
#include "engine/platform/ScriptPoints.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

#include <cstdlib>
#include <map>

namespace engine {

namespace {

// Keeps a table from names to resolvers that turn a script's point into coordinates. A token such
// as "widget:42" is split into name and arguments by splitScriptPoint, and resolveScriptPoint
// passes the arguments to the resolver of that name. The engine's own "widget" point exists only
// after registerEngineScriptPoints has run.
std::map<std::string, ScriptPointResolver>& resolvers()
{
    static std::map<std::string, ScriptPointResolver> table;
    return table;
}

// Visible all the way up: a widget inside a hidden panel is not on screen.
bool shownOnScreen(Node* node)
{
    for (Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Searches depth first, a parent before its children, and returns the first match when several
// widgets share a tag. A hidden node ends the search of its whole subtree.
ui::Widget* findShownWidget(Node* node, int tag)
{
    if (!node || !node->isVisible()) return nullptr;
    if (auto* widget = dynamic_cast<ui::Widget*>(node); widget && widget->getTag() == tag) return widget;
    for (Node* child : node->getChildren())
        if (ui::Widget* found = findShownWidget(child, tag)) return found;
    return nullptr;
}

} // namespace

void registerScriptPoint(const std::string& name, ScriptPointResolver resolver)
{
    // An empty resolver removes the name; registering a name again replaces its resolver.
    if (resolver) {
        resolvers()[name] = std::move(resolver);
    } else {
        resolvers().erase(name);
    }
}

bool hasScriptPoint(const std::string& name)
{
    return resolvers().count(name) != 0;
}

bool resolveScriptPoint(const std::string& name, const std::vector<std::string>& args, Vec2& out)
{
    auto it = resolvers().find(name);
    // An unknown name and a resolver that refuses its arguments both give false.
    return it != resolvers().end() && it->second(args, out);
}

bool splitScriptPoint(const std::string& token, std::string& name, std::vector<std::string>& args)
{
    const std::size_t colon = token.find(':');
    name = token.substr(0, colon);
    args.clear();
    // "widget" yields no arguments, while "widget:" yields one empty argument.
    if (colon != std::string::npos) {
        std::string rest = token.substr(colon + 1);
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = rest.find(',', start);
            // For the last argument comma is npos, and substr cuts the oversized length at the end
            // of the string.
            args.push_back(rest.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return !name.empty();
}

void registerEngineScriptPoints()
{
    registerScriptPoint("widget", [](const std::vector<std::string>& args, Vec2& out) {
        if (args.size() != 1 || args[0].empty()) return false;
        char* end = nullptr;
        const long tag = std::strtol(args[0].c_str(), &end, 10);
        // Rejects trailing characters, so "12x" is not taken as tag 12.
        if (*end != '\0') return false;
        Scene* scene = Director::getInstance()->getRunningScene();
        ui::Widget* widget = findShownWidget(scene, int(tag));
        if (!widget || !shownOnScreen(widget)) return false;
        const Size& size = widget->getContentSize();
        // The centre in the widget's own coordinates, (100, 40) for a 200 × 80 widget, converted
        // to world space.
        out = widget->convertToWorldSpace({size.width / 2, size.height / 2});
        return true;
    });
}

} // namespace engine
