// One row of the message list: the sender's picture, a new mark, the description, time and button.
#pragma once

#include "engine/ui/TableView.h"

#include <string>

// Defines a recyclable row that shows what its setters are given and knows nothing of the message
// behind it. Its owner fills it anew for each use and learns of button clicks through the
// delegate, identifying the message by the cell's index.
class MessageCell;
class OnlineImageView;
namespace engine::ui {
class Button;
class ImageView;
class Text;
class Widget;
}

class MessageCellDelegate {
public:
    virtual ~MessageCellDelegate() = default;
    // The cell may be recycled for another message later, so its index should be read during the
    // call.
    virtual void onMessageCellButtonClicked(MessageCell* cell) = 0;
};

class MessageCell : public engine::ui::TableViewCell {
public:
    static constexpr const char* kLayoutFile = "MessageCell_1.json";
    static constexpr const char* kRoundMask = "xiaoxi_portrait_overmask_android.png";

    static MessageCell* create();
    static engine::Size cellSize() { return {864.0f, 118.0f}; }

    void setHeadIcon(const std::string& file);
    void setHeadIconUrl(const std::string& url);
    void setIsNew(bool isNew);
    void setTime(const std::string& text);
    void setDesc(const std::string& text);
    void setButtonIcon(const std::string& normal, const std::string& pressed, const std::string& disabled);
    // Not owned: the delegate must outlive the cell's use or be reset to null.
    void setCellDelegate(MessageCellDelegate* delegate) { delegate_ = delegate; }

    OnlineImageView* getHead() const { return head_; }
    engine::ui::Widget* getNewMark() const { return newMark_; }
    engine::ui::Text* getDescText() const { return desc_; }
    engine::ui::Text* getTimeText() const { return time_; }
    engine::ui::Button* getButton() const { return button_; }

private:
    bool initCell();

    // These widgets belong to the node tree; the pointers only refer to them and are all set once
    // create has returned a cell.
    OnlineImageView* head_ = nullptr;
    engine::ui::Widget* newMark_ = nullptr;
    engine::ui::Widget* descClip_ = nullptr;
    engine::ui::Text* desc_ = nullptr;
    engine::ui::Text* time_ = nullptr;
    engine::ui::Button* button_ = nullptr;
    MessageCellDelegate* delegate_ = nullptr;
};
