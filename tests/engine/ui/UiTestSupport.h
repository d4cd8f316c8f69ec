// A running scene for widget tests, and a recorder of widget touch events.
#pragma once

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"
#include "tests/support/EngineTest.h"

#include <string>
#include <vector>

namespace lumicot::test {

class UiTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
    }
    engine::Scene* scene = nullptr;
};

// Records "tag:phase" for every touch event of the widgets it listens to.
struct TouchLog {
    void listen(engine::ui::Widget* widget)
    {
        widget->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
            static const char* names[] = {"began", "moved", "ended", "cancelled"};
            events.push_back(std::to_string(static_cast<engine::ui::Widget*>(sender)->getTag()) + ":" +
                             names[static_cast<int>(type)]);
        });
    }
    std::vector<std::string> events;
};

} // namespace lumicot::test
