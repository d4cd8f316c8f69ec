// One row of the friend list: four columns of an avatar picture over a name.
#pragma once

#include "engine/ui/TableView.h"

#include <array>
#include <string>

class OnlineImageView;
namespace engine {
class Label;
}
namespace engine::ui {
class ClippingRectangleNode;
}

class FriendSceneTableCell : public engine::ui::TableViewCell {
public:
    static constexpr int kColumns = 4;
    static constexpr float kColumnPitch = 190.0f;
    // The name's clip area under each picture.
    static constexpr float kNameWidth = 184.0f;
    static constexpr float kNameHeight = 20.0f;
    static constexpr const char* kPlaceholder = "kessa_head.jpg";

    static FriendSceneTableCell* create();
    static engine::Size cellSize() { return {864.0f, 180.0f}; }

    // The column under a point given in the column container's space (bottom-left origin):
    // the column follows from x across the container's width, and counts only on its
    // picture, x in [45, 145] + 190 × column and y in [80, 180]. -1 for none.
    static int touchedColumn(const engine::Vec2& local, float containerWidth, float anchorX);
    // The same for a point in world space.
    int getTouchedColumn(const engine::Vec2& worldPoint) const;

    // Every setter ignores a column outside 0..3.
    void setName(const std::string& text, int column);
    void setImage(const std::string& file, int column);
    void setImageUrl(const std::string& url, int column);
    void setColumnVisible(bool visible, int column);

    engine::Node* getColumnContainer() const { return container_; }
    engine::Node* getColumn(int column) const;
    engine::Label* getNameLabel(int column) const;
    OnlineImageView* getImage(int column) const;

private:
    bool initCell();

    struct Column {
        engine::Node* node = nullptr;
        OnlineImageView* image = nullptr;
        engine::ui::ClippingRectangleNode* clip = nullptr;
        engine::Label* name = nullptr;
    };
    engine::Node* container_ = nullptr;
    std::array<Column, kColumns> columns_{};
};
