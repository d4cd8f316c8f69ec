// LoadingBar drawing: a cropped picture, or a nine-slice stretched over the filled width.
#include "engine/ui/LoadingBar.h"

#include <algorithm>

namespace engine::ui {

// Draws a bar whose filled part follows percent_, which setPercent keeps within 0 to 100. Loading
// a picture gives the bar the picture's size until a caller sets one, and draw then fills that
// share of the content width, growing from the side direction_ names.
LoadingBar* LoadingBar::create() { return createAutoreleased<LoadingBar>(); }

LoadingBar* LoadingBar::create(const std::string& file, float percent)
{
    LoadingBar* bar = create();
    if (bar) {
        bar->loadTexture(file);
        bar->setPercent(percent);
    }
    return bar;
}

bool LoadingBar::init() { return Widget::init(); }

void LoadingBar::loadTexture(const std::string& file, TextureResType type)
{
    picture_ = loadPicture(file, type);
    // The qualified call bypasses the override below, so sizeSet_ stays false and a later picture
    // can resize the bar again.
    if (!sizeSet_ && picture_.valid()) Widget::setContentSize(picture_.size());
}

void LoadingBar::setPercent(float percent) { percent_ = std::clamp(percent, 0.f, 100.f); }

void LoadingBar::setScale9Enabled(bool enabled) { scale9_ = enabled; }

void LoadingBar::setContentSize(const Size& size)
{
    sizeSet_ = true;
    Widget::setContentSize(size);
}

void LoadingBar::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    if (!picture_.valid() || percent_ <= 0) return;
    const Size& size = getContentSize();
    float filled = size.width * percent_ / 100;
    float x = direction_ == Direction::LEFT ? 0 : size.width - filled;
    if (scale9_) {
        // paintStretched fills from the local origin, so a bar growing from the right is moved
        // over by x first.
        AffineTransform shifted = nodeToWorld.concat(AffineTransform{1, 0, 0, 1, x, 0});
        paintStretched(renderer, shifted, picture_, {filled, size.height}, drawColor(), capInsets_);
        return;
    }
    // The picture keeps its scale; only the part up to the filled width shows.
    float fraction = percent_ / 100;
    Size pic = picture_.size();
    // At 25 percent a 200-pixel-wide picture shows pixels 0 to 50 from the left, or 150 to 200
    // from the right.
    Rect source = direction_ == Direction::LEFT ? Rect(0, 0, pic.width * fraction, pic.height)
                                                : Rect(pic.width * (1 - fraction), 0, pic.width * fraction, pic.height);
    paintPicture(renderer, nodeToWorld, picture_, Rect(x, 0, filled, size.height), drawColor(), source);
}

} // namespace engine::ui
