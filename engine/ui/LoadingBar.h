// A progress bar: the left (or right) percent of its picture, nine-sliced when asked.
#pragma once

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class LoadingBar : public Widget {
public:
    enum class Direction { LEFT, RIGHT }; // the side the bar grows from

    static LoadingBar* create();
    static LoadingBar* create(const std::string& file, float percent = 0);
    bool init() override;

    void loadTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    // Clamped to 0..100.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& insets) { capInsets_ = insets; }

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    Picture picture_;
    float percent_ = 100;
    Direction direction_ = Direction::LEFT;
    bool scale9_ = false;
    bool sizeSet_ = false;
    Rect capInsets_;
};

} // namespace engine::ui
