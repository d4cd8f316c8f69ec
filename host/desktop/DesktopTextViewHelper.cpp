// DesktopTextViewHelper: the host's text-view calls turned into one engine text view.
#include "host/desktop/DesktopTextViewHelper.h"

#include "engine/platform/GLView.h"
#include "engine/scene/Director.h"

#include <algorithm>

namespace host {
namespace {

// Keeps one engine text view in step with the values the host sets. Setters store their value
// first and touch the view only when there is one, which lets createTextView carry the
// placeholder, colours, font size, enabled state and rectangle onto a fresh view; text and
// visibility start over instead. Position changes go through applyFrame, which adds the keyboard
// lift to the stored rectangle without altering it.
engine::Color4B toColor(const DesktopTextViewHelper::Rgba& c)
{
    return engine::Color4B(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3]));
}

// Keeps the uint8_t casts in toColor from wrapping: 300 becomes 255 here, where the bare cast
// would give 44, and -5 becomes 0.
DesktopTextViewHelper::Rgba clamped(int r, int g, int b, int a)
{
    auto byte = [](int v) { return std::clamp(v, 0, 255); };
    return {byte(r), byte(g), byte(b), byte(a)};
}

} // namespace

// The overlay holds the view as its child too, so letting go of view_ alone would leave it on
// screen with a listener that points at a destroyed helper.
DesktopTextViewHelper::~DesktopTextViewHelper()
{
    if (view_) view_->removeFromParent();
}

void DesktopTextViewHelper::createTextView(float scale)
{
    if (view_) view_->removeFromParent();
    scale_ = scale;
    text_.clear();
    visible_ = false;

    view_ = engine::ui::TextView::create();
    view_->setVisible(false);
    view_->setString("");
    view_->setPlaceHolder(placeholder_);
    view_->setTextColor(toColor(textColor_));
    view_->setBackgroundColor(toColor(backgroundColor_));
    view_->setPlaceHolderColor(toColor(placeholderColor_));
    view_->setEnabled(enabled_);
    applyFontSize();
    // Cleared before the frame is set, so a new view starts at its plain rectangle even if the one
    // it replaces was raised.
    lifted_ = false;
    applyFrame();
    // The keyboard comes and goes with the view's own attachment to it.
    view_->addEventListener([this](engine::Ref*, engine::ui::TextField::EventType type) {
        using Type = engine::ui::TextField::EventType;
        if (type != Type::ATTACH_WITH_IME && type != Type::DETACH_WITH_IME) return;
        lifted_ = type == Type::ATTACH_WITH_IME;
        applyFrame();
    });
    placeInOverlay();
}

void DesktopTextViewHelper::applyFrame()
{
    if (!view_) return;
    engine::GLView* glView = engine::GLView::getInstalled();
    const float pixelsPerPoint = glView && glView->getScaleY() > 0 ? glView->getScaleY() : 1.0f;
    // The lift is in design points and the frame in pixels; adding 0.5 rounds to the nearest
    // pixel. A lift of 136 at 1.3 pixels per point is 176.8, so the rise is 177 and a view at y
    // 600 moves up to 423.
    const int rise = lifted_ ? static_cast<int>(lift_ * pixelsPerPoint + 0.5f) : 0;
    view_->setFrameInPixels(rect_[0], rect_[1] - rise, rect_[2], rect_[3]);
}

void DesktopTextViewHelper::setKeyboardLift(float points)
{
    lift_ = points;
    applyFrame();
}

void DesktopTextViewHelper::placeInOverlay()
{
    engine::Director* director = engine::Director::getInstance();
    engine::Node* overlay = director->getOverlayNode();
    if (!overlay) {
        overlay = engine::Node::create();
        director->setOverlayNode(overlay);
    }
    // Returning here keeps the view's place among the overlay's children. Otherwise it must leave
    // its former parent before it is added; view_ keeps it alive in between.
    if (view_->getParent() == overlay) return;
    view_->removeFromParent();
    overlay->addChild(view_.get());
}

// Needs view_ to be set, which both callers see to. Size 16 at creation scale 2 is 32 pixels; at
// 1.6 pixels per point the view is given 20 points.
void DesktopTextViewHelper::applyFontSize()
{
    // The host's size is pixels at the creation scale; the view measures in design points.
    float pixels = fontSize_ * scale_;
    engine::GLView* glView = engine::GLView::getInstalled();
    float pixelsPerPoint = glView && glView->getScaleY() > 0 ? glView->getScaleY() : 1.0f;
    view_->setFontSize(pixels / pixelsPerPoint);
}

void DesktopTextViewHelper::setRect(int x, int y, int width, int height)
{
    rect_ = {x, y, width, height};
    applyFrame();
}

void DesktopTextViewHelper::setText(const std::string& text)
{
    text_ = text;
    if (view_) view_->setString(text);
}

std::string DesktopTextViewHelper::getText()
{
    // Typed text reaches text_ only through this read, so the view's string replaces the stored
    // one.
    if (view_) text_ = view_->getString();
    return text_;
}

void DesktopTextViewHelper::setPlacehold(const std::string& text)
{
    placeholder_ = text;
    if (view_) view_->setPlaceHolder(text);
}

void DesktopTextViewHelper::setTextColor(int r, int g, int b, int a)
{
    textColor_ = clamped(r, g, b, a);
    if (view_) view_->setTextColor(toColor(textColor_));
}

void DesktopTextViewHelper::setBackgroundColor(int r, int g, int b, int a)
{
    backgroundColor_ = clamped(r, g, b, a);
    if (view_) view_->setBackgroundColor(toColor(backgroundColor_));
}

void DesktopTextViewHelper::setPlaceholdColor(int r, int g, int b, int a)
{
    placeholderColor_ = clamped(r, g, b, a);
    if (view_) view_->setPlaceHolderColor(toColor(placeholderColor_));
}

void DesktopTextViewHelper::setFontSize(float size)
{
    fontSize_ = size;
    if (view_) applyFontSize();
}

void DesktopTextViewHelper::setVisible(bool visible)
{
    visible_ = visible;
    if (!view_) return;
    if (visible) {
        placeInOverlay(); // back in place should someone have taken the overlay away
    } else {
        view_->detachWithIME();
    }
    view_->setVisible(visible);
}

void DesktopTextViewHelper::setEnable(bool enabled)
{
    enabled_ = enabled;
    if (view_) view_->setEnabled(enabled);
}

} // namespace host
