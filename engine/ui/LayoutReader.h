// Builds widget trees from layout files.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/ui/LayoutData.h"

#include <functional>
#include <optional>
#include <string>

namespace engine::ui {

class Button;
class Widget;

// Files are found through the search paths; so are the pictures they name. A file that cannot
// be read or decoded logs its reason and yields nullptr. The root comes back autoreleased.
class LayoutReader {
public:
    // Makes the buttons of every file (the game installs its own button kind here).
    using ButtonFactory = std::function<Button*()>;
    static void setButtonFactory(ButtonFactory factory);

    static Widget* widgetFromFile(const std::string& file);
    // Loaded at `size`: the root takes it, children with a size percentage follow and
    // aligned children are placed for it.
    static Widget* widgetFromFile(const std::string& file, const Size& size);
    static Widget* widgetFromText(const std::string& text, std::optional<Size> size = std::nullopt);
    static Widget* widgetFromData(const LayoutDocument& document, std::optional<Size> size = std::nullopt);
};

} // namespace engine::ui
