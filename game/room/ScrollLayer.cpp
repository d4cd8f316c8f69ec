// The pannable, pinch-zoomable room layer.
#include "game/room/ScrollLayer.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "game/room/ScrollLayerDelegate.h"

#include <algorithm>
#include <cmath>

namespace {
// A single step longer than this (|dx| + |dy|) is a glitch of the input, not a pan.
constexpr float kMaxStep = 100;
// Finger travel of one step below which a touch still counts as a click.
constexpr float kMoveThreshold = 5;

// Pans and zooms a layer by touch while keeping its content over the screen. init derives the
// centred position and the move area for zoom 1, resetMoveArea adapts that area to the current
// scale, and clampIntoMoveArea holds positions to it. Touch events run from began through moved to
// ended or cancelled and share the touch count, the starting zoom and position, and the last
// position. A pan is clamped at each step, while a pinch is brought back into the area when the
// gesture ends.
float manhattan(const engine::Vec2& a, const engine::Vec2& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}
} // namespace

ScrollLayer* ScrollLayer::create(const engine::Size& size)
{
    return engine::createAutoreleased<ScrollLayer>(size);
}

ScrollLayer::~ScrollLayer()
{
    // The callbacks capture a raw this, so the listener has to leave the dispatcher before the
    // layer is gone.
    if (listener_) getEventDispatcher()->removeEventListener(listener_.get());
}

bool ScrollLayer::init(const engine::Size& size)
{
    if (!engine::Layer::init()) return false;
    visibleSize_ = engine::Director::getInstance()->getVisibleSize();
    setContentSize(size);
    baseOffset_ = {size.width - visibleSize_.width, size.height - visibleSize_.height};
    // Content 2000 wide on a screen 1000 wide gives a base offset of 1000, a centred x of -500 and
    // a base area running from -1000 to 0.
    centrePosition_ = {-baseOffset_.width / 2, -baseOffset_.height / 2};
    setPosition(centrePosition_);
    lastPosition_ = centrePosition_;
    baseArea_ = {-baseOffset_.width, -baseOffset_.height, baseOffset_.width, baseOffset_.height};
    moveArea_ = baseArea_;
    startZoom_ = getScale();
    startPosition_ = getPosition();

    listener_ = engine::EventListenerTouchAllAtOnce::create();
    listener_->onTouchesBegan = [this](const auto& touches, engine::Event* e) { onTouchesBegan(touches, e); };
    listener_->onTouchesMoved = [this](const auto& touches, engine::Event* e) { onTouchesMoved(touches, e); };
    listener_->onTouchesEnded = [this](const auto& touches, engine::Event* e) { onTouchesEnded(touches, e); };
    listener_->onTouchesCancelled = [this](const auto& touches, engine::Event* e) { onTouchesCancelled(touches, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
    return true;
}

void ScrollLayer::resetMoveArea()
{
    // Scaled about its centre, the content covers the screen while the position lies in
    // [visible − size · (1 + zoom) / 2, size · (zoom − 1) / 2] on each axis.
    engine::Size scaled = getBoundingBox().size;
    engine::Size offset{scaled.width - visibleSize_.width, scaled.height - visibleSize_.height};
    // Scaling about the centre moves each edge by half the change in size. For content 2000 wide
    // on a screen 1000 wide at zoom 1.5, the offset is 3000 - 1000 = 2000 and the origin -1000 -
    // (2000 - 1000) / 2 = -1500, so x may run from -1500 to 500.
    engine::Vec2 origin{baseArea_.origin.x - (offset.width - baseOffset_.width) / 2,
                        baseArea_.origin.y - (offset.height - baseOffset_.height) / 2};
    moveArea_ = {origin.x, origin.y, offset.width, offset.height};
    // A smaller zoom narrows the area, which can leave the current position outside it.
    setPosition(clampIntoMoveArea(getPosition()));
}

engine::Vec2 ScrollLayer::clampIntoMoveArea(const engine::Vec2& p) const
{
    auto clampAxis = [](float v, float origin, float size, float centre) {
        // Content smaller than the screen on this axis: keep it centred.
        return size < 0 ? centre : std::clamp(v, origin, origin + size);
    };
    return {clampAxis(p.x, moveArea_.origin.x, moveArea_.size.width, centrePosition_.x),
            clampAxis(p.y, moveArea_.origin.y, moveArea_.size.height, centrePosition_.y)};
}

void ScrollLayer::setZoomScale(float zoom)
{
    if (zoom == getScale()) return;
    // Both values are read before setScale and resetMoveArea, because the latter may already shift
    // the position.
    startPosition_ = getPosition();
    startZoom_ = getScale();
    zoom = std::max(std::min(zoom, maxScale_), minScale_);
    setScale(zoom);
    resetMoveArea();
    if (zoom < startZoom_) {
        // Zooming out shrinks the distance from the centred position in proportion. With a centre
        // of -500 and a start of -900, going from zoom 2 to 1 gives -500 - 400 * 0.5 = -700, which
        // is then clamped.
        engine::Vec2 p = centrePosition_ + (startPosition_ - centrePosition_) * (zoom / startZoom_);
        setPosition(clampIntoMoveArea(p));
    }
    lastPosition_ = getPosition();
}

engine::Vec2 ScrollLayer::getCenterPoint() const
{
    return convertToNodeSpace({visibleSize_.width / 2, visibleSize_.height / 2});
}

void ScrollLayer::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*)
{
    startPosition_ = getPosition();
    startZoom_ = getScale();
    lastPosition_ = getPosition();
    if (touches.size() >= 2) {
        // Fingers that land in one event set the count at once and skip the delegate; those that
        // land in separate events add to it one by one below.
        touchCount_ = int(touches.size());
        return;
    }
    if (touches.empty()) return;
    ++touchCount_;
    engine::Vec2 location = touches[0]->getLocation();
    if (delegate_) delegate_->scrollLayerTouchDown(location, convertToNodeSpace(location));
}

void ScrollLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*)
{
    if (touches.size() >= 2) {
        float d = touches[0]->getLocationInView().distance(touches[1]->getLocationInView());
        // Two fingers at one point give no distance to zoom by.
        if (startDistance_ <= 0 && d > 0) startDistance_ = d;
        if (startDistance_ > 0) {
            // The ratio is taken against the start of the gesture, so steps do not compound: a
            // start distance of 200 at zoom 1 and a distance of 300 now give 1.5 before the
            // limits. std::clamp requires that the minimum is not above the maximum.
            float zoom = std::clamp(d / startDistance_ * startZoom_, minScale_, maxScale_);
            if (zoom < startZoom_) {
                engine::Vec2 p = centrePosition_ + (startPosition_ - centrePosition_) * (zoom / startZoom_);
                // A jump of 100 or more from the last position is dropped, but the new scale still
                // applies.
                if (manhattan(p, lastPosition_) < kMaxStep) setPosition(p);
            }
            setScale(zoom);
        }
    } else if (touchCount_ == 1 && !touches.empty()) {
        engine::Vec2 location = touches[0]->getLocation();
        // The first move only sets the reference point, so its delta is zero and the layer does
        // not jump.
        if (!hasPrevious_) {
            previous_ = location;
            hasPrevious_ = true;
        }
        engine::Vec2 delta = location - previous_;
        engine::Vec2 p = clampIntoMoveArea(getPosition() + delta);
        if (manhattan(p, lastPosition_) < kMaxStep) setPosition(p);
        // The reference advances even when the step was refused, so the next delta covers only new
        // finger travel.
        previous_ = location;
        // This measures the finger rather than the layer, so dragging against the edge of the move
        // area still rules out a click.
        if (std::fabs(delta.x) + std::fabs(delta.y) > kMoveThreshold) moved_ = true;
    }
    lastPosition_ = getPosition();
}

void ScrollLayer::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*)
{
    endGesture(touches, false);
}

void ScrollLayer::onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event*)
{
    endGesture(touches, true);
}

void ScrollLayer::endGesture(const std::vector<engine::Touch*>& touches, bool cancelled)
{
    // Pinching changes the scale without updating the move area, so the area is recomputed and the
    // position clamped here. This must come before the count is cleared.
    if (touchCount_ > 1) resetMoveArea();
    if (touchCount_ == 1 && touches.size() == 1) {
        if (!moved_ && !cancelled && delegate_) {
            engine::Vec2 location = touches[0]->getLocation();
            delegate_->scrollLayerClicked(location, convertToNodeSpace(location));
        }
    }
    moved_ = false;
    hasPrevious_ = false;
    // With the count at zero, a single finger left down after a pinch does not pan until another
    // touch begins.
    touchCount_ = 0;
    startDistance_ = 0;
    // Read after the possible clamping above, so the stored positions match where the layer came
    // to rest.
    startPosition_ = getPosition();
    lastPosition_ = getPosition();
}
