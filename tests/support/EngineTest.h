// The engine test harness: a fresh headless director per test, frame stepping, touch injection.
#pragma once

#include "engine/base/Geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumicot::test {

// Ends every scene, drops timers, actions, listeners and notification observers, and drains the
// autorelease pool and the main-thread queue, leaving a director with no renderer and a 1136 × 640 view.
void resetDirector();

// Runs n frames of dt seconds each through Director::mainLoop.
void stepFrames(int n, float dt = 1.0f / 60.0f);

// The view location (window pixels, y down) of a design point under the default 1:1 view.
engine::Vec2 designToView(const engine::Vec2& designPoint);

// Touches in design points; ids let several fingers be down at once.
void touchBegin(const engine::Vec2& location, int id = 0);
void touchMove(const engine::Vec2& location, int id = 0);
void touchEnd(const engine::Vec2& location, int id = 0);
void touchCancel(const engine::Vec2& location, int id = 0);
// Begin and end at one point.
void tap(const engine::Vec2& location, int id = 0);
// Begin at `from`, `steps` moves along the line, end at `to`.
void drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 4, int id = 0);

// Several fingers in one event, as a pinch sends them: (id, location) pairs in design points.
struct Finger {
    int id;
    engine::Vec2 location;
};
void touchesBegin(const std::vector<Finger>& fingers);
void touchesMove(const std::vector<Finger>& fingers);
void touchesEnd(const std::vector<Finger>& fingers);
void touchesCancel(const std::vector<Finger>& fingers);
// Two fingers (ids 1 and 2) on a horizontal line through `centre`, from `fromDistance` to
// `toDistance` points apart in `steps` moves, every event holding both: began, a first move
// at the starting spread, the moves, ended.
void pinch(const engine::Vec2& centre, float fromDistance, float toDistance, int steps = 4);

// Base fixture: a fresh director before and after each test.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { resetDirector(); }
    void TearDown() override { resetDirector(); }
};

} // namespace lumicot::test
