// The ring of four buttons drawn around the selected decoration: delete, confirm, rotate, move.
#pragma once

#include "engine/ui/Layout.h"
#include "game/editors/CircleMenuDelegate.h"

class PushButton;

// Takes no touches itself; only its buttons do. Delete, confirm and rotate report a click when
// released; the move button is a drag handle reporting each step of the finger.
class CircleMenu : public engine::ui::Layout {
public:
    static CircleMenu* create();
    bool init() override;

    void setDelegate(CircleMenuDelegate* delegate) { delegate_ = delegate; }
    CircleMenuDelegate* getDelegate() const { return delegate_; }

    // The ring for a decoration of this screen size, by area.
    static CircleMenuSize decideCircleMenuSize(const engine::Size& screenSize);
    static engine::Size ringSize(CircleMenuSize size);
    static const char* ringPicture(CircleMenuSize size);

    void setMenuSize(CircleMenuSize size);
    CircleMenuSize getMenuSize() const { return size_; }
    // The buttons at the ends of a cross: delete left, confirm right, rotate top, move bottom.
    void adjustLayout();
    // Only the rotate button has a second look; the button still reports its clicks.
    void setMenuButtonStatus(CircleMenuButtonIndex index, bool enabled);
    bool isMenuButtonEnabled(CircleMenuButtonIndex index) const;
    PushButton* getButton(CircleMenuButtonIndex index) const { return buttons_[index]; }

    void onTouchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

private:
    void applySize(CircleMenuSize size);

    CircleMenuDelegate* delegate_ = nullptr; // not retained
    CircleMenuSize size_ = CircleMenuSizeSmall;
    PushButton* buttons_[4] = {};
    bool rotateEnabled_ = true;
    engine::Vec2 lastMovePoint_;
};
