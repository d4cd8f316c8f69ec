// Headless director set-up and the input helpers.
#include "tests/support/EngineTest.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/MainThread.h"
#include "engine/events/NotificationCenter.h"
#include "engine/events/TouchInput.h"
#include "engine/scene/Director.h"

namespace lumicot::test {

using engine::Director;
using engine::EventTouch;
using engine::TouchPoint;
using engine::Vec2;

// Gives each test a fresh director and plays touches and frames into it. The reset drops the old
// director, the notification centre, queued main-thread work and the autorelease pool before a new
// director is made, so nothing left by one test runs in the next. Touch helpers take design points
// and pass them straight to the director's touch input. They step no frames, so a test that needs
// time to pass calls stepFrames itself.
void resetDirector()
{
    Director::destroyInstance();
    engine::NotificationCenter::destroyInstance();
    engine::discardMainThreadQueue();
    engine::AutoreleasePool::getInstance().clear();
    Director::getInstance();
}

// Runs the main loop n times with the same dt, without waiting for real time; n of 0 does nothing.
void stepFrames(int n, float dt)
{
    for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(dt);
}

// Flips y, as view coordinates grow downwards: with a visible height of 640, y 100 becomes 540.
// Applying it twice gives the point back.
Vec2 designToView(const Vec2& designPoint)
{
    const auto& size = Director::getInstance()->getVisibleSize();
    return {designPoint.x, size.height - designPoint.y};
}

namespace {
void send(EventTouch::EventCode code, const Vec2& location, int id)
{
    TouchPoint point{id, location, designToView(location)};
    Director::getInstance()->getTouchInput()->handleTouches(code, {point});
}
} // namespace

namespace {
// Hands over all fingers in one call, so they arrive as a single event and not as one event per
// finger.
void sendAll(EventTouch::EventCode code, const std::vector<Finger>& fingers)
{
    std::vector<TouchPoint> points;
    for (const Finger& f : fingers) points.push_back({f.id, f.location, designToView(f.location)});
    Director::getInstance()->getTouchInput()->handleTouches(code, points);
}
} // namespace

void touchesBegin(const std::vector<Finger>& fingers) { sendAll(EventTouch::EventCode::BEGAN, fingers); }
void touchesMove(const std::vector<Finger>& fingers) { sendAll(EventTouch::EventCode::MOVED, fingers); }
void touchesEnd(const std::vector<Finger>& fingers) { sendAll(EventTouch::EventCode::ENDED, fingers); }
void touchesCancel(const std::vector<Finger>& fingers) { sendAll(EventTouch::EventCode::CANCELLED, fingers); }

// Fingers 1 and 2 lie on a horizontal line, each half the distance from the centre. From 100 to
// 200 in 4 steps the distances are 125, 150, 175 and 200.
void pinch(const Vec2& centre, float fromDistance, float toDistance, int steps)
{
    auto at = [&](float distance) {
        return std::vector<Finger>{{1, centre - Vec2(distance / 2, 0)}, {2, centre + Vec2(distance / 2, 0)}};
    };
    touchesBegin(at(fromDistance));
    // A move that changes nothing, so the start distance is seen in a move before the spread
    // begins.
    touchesMove(at(fromDistance));
    for (int i = 1; i <= steps; ++i) touchesMove(at(fromDistance + (toDistance - fromDistance) * float(i) / float(steps)));
    touchesEnd(at(toDistance));
}

void touchBegin(const Vec2& location, int id) { send(EventTouch::EventCode::BEGAN, location, id); }
void touchMove(const Vec2& location, int id) { send(EventTouch::EventCode::MOVED, location, id); }
void touchEnd(const Vec2& location, int id) { send(EventTouch::EventCode::ENDED, location, id); }
void touchCancel(const Vec2& location, int id) { send(EventTouch::EventCode::CANCELLED, location, id); }

void tap(const Vec2& location, int id)
{
    touchBegin(location, id);
    touchEnd(location, id);
}

// Moves in equal parts and ends exactly on `to`. With steps of 0 there is no move at all, only a
// begin at `from` and an end at `to`.
void drag(const Vec2& from, const Vec2& to, int steps, int id)
{
    touchBegin(from, id);
    for (int i = 1; i <= steps; ++i) {
        // Both sides are cast, as integer division would give 0 for every step but the last.
        float t = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(from + (to - from) * t, id);
    }
    touchEnd(to, id);
}

} // namespace lumicot::test
