// One mood cell of the check-in screen: icon, name and the selection highlight.
#pragma once

#include "engine/ui/TableView.h"

#include <string>

namespace engine::ui {
// Declares a table cell that shows one mood, with a fixed size that a table can ask for before any
// cell exists.
class ImageView;
class Text;
class Widget;
}

class FeedCell : public engine::ui::TableViewCell {
public:
    static constexpr const char* kLayoutFile = "FeedCell_1.json";
    static FeedCell* create();
    static engine::Size cellSize() { return {94.0f, 122.0f}; }

    void setIcon(const std::string& file);
    void setLabel(const std::string& text);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    engine::ui::Text* getLabel() const { return label_; }

private:
    bool initCell();

    // These point into the widget tree loaded by initCell() and are not owned here; create()
    // returns no cell in which one of them is null.
    engine::ui::ImageView* icon_ = nullptr;
    engine::ui::Text* label_ = nullptr;
    engine::ui::Widget* frame_ = nullptr;
    engine::ui::Widget* tick_ = nullptr;
    bool selected_ = false;
};
