// The loading screen's pictures: the animation, the progress bar with its percentage, the tips.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

#include <cstddef>

namespace engine {
class Label;
namespace ui {
class AtlasLabel;
class LoadingBar;
} // namespace ui
} // namespace engine

class RoomLoadingLayer : public engine::Layer {
public:
    // Kind 1 for the player's own room, 2 for any other; 0 shows no animation, only the bar
    // and the tips.
    static constexpr int kNoAnimationKind = 0;
    static constexpr int kOwnRoomKind = 1;
    static constexpr int kOtherRoomKind = 2;
    static constexpr float kTipInterval = 3.0f;
    static constexpr float kBarWidth = 600;
    static constexpr float kBarHeight = 30;
    static constexpr float kBarInset = 6;    // the bar inside its background, each side
    static constexpr float kBarTop = 8;      // below the window centre
    static constexpr float kPercentY = 60;   // the percentage, below the window centre
    static constexpr float kTipBottom = 44;
    static constexpr float kAnimationGap = 24; // the animation's lowest point above the bar

    static RoomLoadingLayer* create(const engine::Size& size, int kind);
    bool initWithKind(const engine::Size& size, int kind);

    // Clamped to 0..100; the bar never shows less than 5 percent.
    void setProgress(int percent);
    int getProgress() const { return progress_; }
    // Loads the animation's files and starts it and the tips (the scene becoming visible).
    void startAnimation();
    // Stops the tips (the scene starting to leave).
    void stopTips();
    // Gives the animation's files back to the caches (the scene left).
    void releaseAnimation();

    int getKind() const { return kind_; }
    engine::ui::LoadingBar* getBar() const { return bar_; }
    engine::Node* getBarBackground() const { return barBackground_; }
    engine::ui::AtlasLabel* getPercentLabel() const { return percent_; }
    engine::Node* getPercentSign() const { return sign_; }
    engine::Label* getTipLabel() const { return tip_; }
    engine::Node* getAnimation() const { return animation_; }

    // The tip shown now; kept from one loading screen to the next.
    static std::size_t currentTipIndex();

private:
    void playAnimation();
    void showNextTip();

    int kind_ = kOwnRoomKind;
    int progress_ = 0;
    engine::Size size_;
    engine::Node* barBackground_ = nullptr; // children: the node tree keeps them
    engine::ui::LoadingBar* bar_ = nullptr;
    engine::ui::AtlasLabel* percent_ = nullptr;
    engine::Node* sign_ = nullptr;
    engine::Label* tip_ = nullptr;
    engine::Node* animation_ = nullptr;
    bool filesLoaded_ = false;
};
