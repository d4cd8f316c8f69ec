// A script host inside a test process: touches through the director, frames stepped there,
// shots from the test's renderer.
#pragma once

#include "engine/events/TouchInput.h"
#include "engine/platform/ScriptRunner.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "tests/support/EngineTest.h"

namespace lumicot::test {

// Lets a script drive a scene under test. Without a renderer a shot fails.
class DirectorScriptHost : public engine::ScriptHost {
public:
    explicit DirectorScriptHost(engine::SdlRenderer* renderer = nullptr) : renderer_(renderer) {}
    void injectTouch(Phase phase, int id, const engine::Vec2& point) override { injectTouches(phase, {{id, point}}); }
    void injectTouches(Phase phase, const std::vector<TouchAt>& touches) override
    {
        static constexpr engine::EventTouch::EventCode codes[] = {
            engine::EventTouch::EventCode::BEGAN, engine::EventTouch::EventCode::MOVED, engine::EventTouch::EventCode::ENDED};
        std::vector<engine::TouchPoint> points;
        for (const TouchAt& t : touches) points.push_back({t.id, t.point, designToView(t.point)});
        engine::Director::getInstance()->getTouchInput()->handleTouches(codes[int(phase)], points);
    }
    void stepFrame(float dt) override { stepFrames(1, dt); }
    bool saveScreenshot(const std::string& path) override { return renderer_ && renderer_->saveScreenshot(path); }

private:
    engine::SdlRenderer* renderer_;
};

} // namespace lumicot::test
