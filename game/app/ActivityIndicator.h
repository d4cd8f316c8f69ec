// The spinning busy picture, and the full-screen layer that holds one and swallows touches.
#pragma once

#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"

class ActivityIndicator : public engine::ui::ImageView {
public:
    static constexpr const char* kPicture = "userinterface/loadingsmall.png";

    static ActivityIndicator* create();

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // While stopped, true hides it at once.
    void setHidenWhenStop(bool hide);
    bool getHidenWhenStop() const { return hideWhenStopped_; }

private:
    bool animating_ = false;
    bool hideWhenStopped_ = false;
};

class IndicatorLayer : public engine::ui::Layout {
public:
    static IndicatorLayer* create();

    // With hidden-when-stopped the whole layer goes with its spinner: an idle layer that stayed
    // would swallow every touch of the screen under it.
    void startAnimating()
    {
        setVisible(true);
        indicator_->startAnimating();
    }
    void stopAnimating()
    {
        indicator_->stopAnimating();
        hideIfStopped();
    }
    bool isAnimating() const { return indicator_->isAnimating(); }
    void setHidenWhenStop(bool hide)
    {
        indicator_->setHidenWhenStop(hide);
        hideIfStopped();
    }
    bool getHidenWhenStop() const { return indicator_->getHidenWhenStop(); }
    ActivityIndicator* getIndicator() const { return indicator_; }

private:
    void hideIfStopped()
    {
        if (getHidenWhenStop() && !isAnimating()) setVisible(false);
    }

    ActivityIndicator* indicator_ = nullptr;
};
