// TextView: a wrapped, top-left aligned text field with a background colour.
#include "engine/ui/TextView.h"

#include "engine/scene/Director.h"
#include "engine/ui/Picture.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// Fits a text field's label to a resizable rectangle and paints a colour behind it. Both init and
// setFrameInPixels go through setContentSize, and a changed size reaches onSizeChanged, which
// gives the label its new wrapping box. The base init has to succeed first, since the label is
// configured straight after it.
TextView* TextView::create() { return createAutoreleased<TextView>(); }

bool TextView::init()
{
    if (!TextField::init()) return false;
    setAnchorPoint({0, 0});
    getVirtualRenderer()->setAnchorPoint({0, 1});
    getVirtualRenderer()->setAlignment(TextHAlignment::LEFT, TextVAlignment::TOP);
    setContentSize({200, 100});
    return true;
}

void TextView::onSizeChanged()
{
    const Size& size = getContentSize();
    Label* label = getVirtualRenderer();
    label->setDimensions(size.width, size.height);
    // The label's anchor is its top-left corner, so y = height pins the text to the top edge: (0,
    // 100) for the initial 200 by 100 size.
    label->setPosition(0, size.height);
}

void TextView::setEnabled(bool enabled)
{
    TextField::setEnabled(enabled);
    setTouchEnabled(enabled);
    if (!enabled) detachWithIME();
}

void TextView::setFrameInPixels(int x, int y, int width, int height)
{
    Vec2 topLeft{static_cast<float>(x), static_cast<float>(y)};
    Vec2 bottomRight{static_cast<float>(x + width), static_cast<float>(y + height)};
    Vec2 a, b;
    if (GLView* view = GLView::getInstalled()) {
        a = view->viewToDesign(topLeft);
        b = view->viewToDesign(bottomRight);
    } else {
        float h = Director::getInstance()->getVisibleSize().height;
        a = {topLeft.x, h - topLeft.y};
        b = {bottomRight.x, h - bottomRight.y};
    }
    // The y flip puts the bottom edge at the smaller y. With no view and h = 600, a frame at y 10
    // of height 50 gives 590 and 540, so the position is 540 and the height 50.
    setPosition(std::min(a.x, b.x), std::min(a.y, b.y));
    setContentSize({std::abs(b.x - a.x), std::abs(b.y - a.y)});
}

void TextView::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    const Size& size = getContentSize();
    Color4B color = background_;
    color.a = uint8_t(color.a * getDisplayedOpacity() / 255);
    paintColor(renderer, nodeToWorld, Rect(0, 0, size.width, size.height), color);
    TextField::draw(renderer, nodeToWorld);
}

} // namespace engine::ui
