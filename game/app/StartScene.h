// The first screen until the login screen exists: the game's name and the loading tips in turn
// (every three seconds, or at once on a tap).
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Scene.h"

#include <cstddef>

namespace engine {
class Label;
}

class StartScene : public engine::Scene {
public:
    // Where and how the two labels stand, in design points relative to the visible width
    // (the headless screenshot test reads them too).
    static constexpr engine::Color4B kBackgroundColor{163, 195, 49, 255};
    static constexpr engine::Color4B kTitleColor{255, 255, 255, 255};
    static constexpr engine::Color4B kTipColor{255, 246, 196, 255};
    static constexpr float kTitleY = 380;
    static constexpr float kTitleFontSize = 96;
    static constexpr float kTipY = 96;
    static constexpr float kTipFontSize = 28;
    static constexpr float kTipMaxWidth = 1000;
    static constexpr float kTipInterval = 3.0f;

    static StartScene* create();
    bool init() override;

    std::size_t getTipIndex() const { return tipIndex_; }
    engine::Label* getTitleLabel() const { return title_; }
    engine::Label* getTipLabel() const { return tip_; }

    void onEnter() override;
    void onExitTransitionDidStart() override;

private:
    void showNextTip();
    void scheduleTipTimer();

    engine::Label* title_ = nullptr; // children: the node tree keeps them
    engine::Label* tip_ = nullptr;
    std::size_t tipIndex_ = 0;
};
