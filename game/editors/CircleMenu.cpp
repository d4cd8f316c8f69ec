// Ring sizes, the four buttons and the move handle's steps.
#include "game/editors/CircleMenu.h"

#include "game/app/PushButton.h"

#include <cstdint>

namespace {

// Builds and runs the ring of four editing buttons. One size value drives the background picture,
// the content size and the button positions, so changes of size go through applySize, which sets
// all three together. Clicks on delete, confirm and rotate, and each drag step of the move handle,
// are passed to the delegate, which may be absent. The rotate button can also switch to a failed
// look without losing its clicks.
struct ButtonLook {
    const char* normal;
    const char* other; // pressed and disabled
};

// Indexed by CircleMenuButtonIndex, as is buttons_: the order here must stay delete, confirm,
// rotate, move, or buttons get each other's pictures.
constexpr ButtonLook kLooks[4] = {
    {"edit_cancel@2x.png", "edit_cancel_b@2x.png"},
    {"edit_confirm@2x.png", "edit_confirm_b@2x.png"},
    {"edit_rotate@2x.png", "edit_rotate_b@2x.png"},
    {"edit_move@2x.png", "edit_move_b@2x.png"},
};
constexpr ButtonLook kRotateFailed = {"edit_rotate_fail@2x.png", "edit_rotate_fail_b@2x.png"};
constexpr const char* kDeleteSound = "FX_delete_st.mp3";

// Three quarters of the medium and the small ring.
const int64_t kLargeAbove = int64_t(316 * 316 * 0.75);
// The limits work out as 41772 here and 74892 for the large ring. A 300 × 200 decoration has area
// 60000 and so gets the medium ring.
const int64_t kMediumAbove = int64_t(236 * 236 * 0.75);

void load(PushButton* button, const ButtonLook& look) { button->loadTextures(look.normal, look.other, look.other); }

} // namespace

CircleMenu* CircleMenu::create() { return engine::createAutoreleased<CircleMenu>(); }

CircleMenuSize CircleMenu::decideCircleMenuSize(const engine::Size& screenSize)
{
    // Multiplied as doubles and kept in 64 bits, so large screen sizes neither lose precision as
    // floats nor overflow an int.
    const auto area = int64_t(double(screenSize.width) * double(screenSize.height));
    // The larger limit has to be tested first, since an area above it is above the medium one too.
    // An area equal to a limit gets the smaller ring.
    if (area > kLargeAbove) return CircleMenuSizeLarge;
    if (area > kMediumAbove) return CircleMenuSizeMedium;
    return CircleMenuSizeSmall;
}

engine::Size CircleMenu::ringSize(CircleMenuSize size)
{
    switch (size) {
    case CircleMenuSizeLarge: return {434, 434};
    case CircleMenuSizeMedium: return {316, 316};
    default: return {236, 236};
    }
}

const char* CircleMenu::ringPicture(CircleMenuSize size)
{
    switch (size) {
    case CircleMenuSizeLarge: return "circle3@2x.png";
    case CircleMenuSizeMedium: return "circle2@2x.png";
    default: return "circle1@2x.png";
    }
}

bool CircleMenu::init()
{
    if (!Layout::init()) return false;
    setTouchEnabled(false);
    // All four buttons must exist before applySize runs, because adjustLayout uses each of them
    // without a null check.
    for (int i = 0; i < 4; ++i) {
        PushButton* button = PushButton::create();
        load(button, kLooks[i]);
        button->setTouchEnabled(true);
        button->setAnchorPoint({0.5f, 0.5f});
        buttons_[i] = button;
        addChild(button);
    }
    buttons_[CircleMenuButtonDelete]->setRingBell(kDeleteSound);
    for (CircleMenuButtonIndex index : {CircleMenuButtonDelete, CircleMenuButtonConfirm, CircleMenuButtonRotate}) {
        buttons_[index]->addClickEventListener([this, index](engine::Ref*) {
            // The delegate is looked up at the time of the click, so it can be set, replaced or
            // cleared after init.
            if (delegate_) delegate_->onCircleMenuClicked(this, index);
        });
    }
    // The handle is dragged, not clicked: it stays silent on its own rather than through the
    // switch every button shares, which would silence the ring's delete button too.
    PushButton* move = buttons_[CircleMenuButtonMove];
    move->setRingBell("");
    move->addTouchEventListener([this](engine::Ref* sender, TouchEventType type) { onTouchEvent(sender, type); });
    // Calls applySize directly because size_ already starts as small, and setMenuSize would return
    // early without setting a picture, size or positions.
    applySize(CircleMenuSizeSmall);
    setAnchorPoint({0.5f, 0.5f});
    setMenuSize(CircleMenuSizeMedium);
    return true;
}

void CircleMenu::setMenuSize(CircleMenuSize size)
{
    if (size == size_) return;
    applySize(size);
}

void CircleMenu::applySize(CircleMenuSize size)
{
    size_ = size;
    setBackGroundImage(ringPicture(size));
    setContentSize(ringSize(size));
    // Runs after the content size is set, because the button positions are computed from it.
    adjustLayout();
}

void CircleMenu::adjustLayout()
{
    // For the medium ring of 316 this puts delete at (0, 158), confirm at (316, 158), rotate at
    // (158, 316) and move at (158, 0), each centred on the ring's edge by its anchor.
    const engine::Size& size = getContentSize();
    buttons_[CircleMenuButtonDelete]->setPosition(0, size.height / 2);
    buttons_[CircleMenuButtonConfirm]->setPosition(size.width, size.height / 2);
    buttons_[CircleMenuButtonRotate]->setPosition(size.width / 2, size.height);
    buttons_[CircleMenuButtonMove]->setPosition(size.width / 2, 0);
}

void CircleMenu::setMenuButtonStatus(CircleMenuButtonIndex index, bool enabled)
{
    // Called on every drag step: the pictures are only swapped when the look really changes.
    if (index != CircleMenuButtonRotate || enabled == rotateEnabled_) return;
    rotateEnabled_ = enabled;
    load(buttons_[CircleMenuButtonRotate], enabled ? kLooks[CircleMenuButtonRotate] : kRotateFailed);
}

bool CircleMenu::isMenuButtonEnabled(CircleMenuButtonIndex index) const
{
    // Buttons other than rotate have no disabled state here and count as enabled.
    return index != CircleMenuButtonRotate || rotateEnabled_;
}

void CircleMenu::onTouchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    auto* button = static_cast<engine::ui::Widget*>(sender);
    if (!delegate_ || !button) return;
    if (type == TouchEventType::BEGAN) {
        // The starting point of the first step; without it the first move would be measured from
        // the end of the previous drag.
        lastMovePoint_ = button->getTouchBeganPosition();
    } else if (type == TouchEventType::MOVED) {
        const engine::Vec2 point = button->getTouchMovePosition();
        delegate_->onCircleMenuNeedMove(this, CircleMenuButtonMove, lastMovePoint_, point);
        // Advanced after each report, so the delegate gets consecutive steps and not the distance
        // from the start: a drag from x 10 to 14 to 20 reports 10→14, then 14→20.
        lastMovePoint_ = point;
    }
}
