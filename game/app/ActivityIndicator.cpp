// The busy indicator and its full-screen layer.
#include "game/app/ActivityIndicator.h"

#include "engine/actions/Repeat.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Director.h"

// Builds a spinning picture and a screen-sized, touch-enabled layer that carries one at its
// centre. The animating flag decides whether a start or stop does anything, and together with the
// hide-when-stopped flag it decides visibility.
ActivityIndicator* ActivityIndicator::create()
{
    auto* indicator = new ActivityIndicator();
    if (!indicator->init()) {
        delete indicator;
        return nullptr;
    }
    indicator->loadTexture(kPicture);
    indicator->autorelease();
    return indicator;
}

void ActivityIndicator::startAnimating()
{
    // A second start would add another endless rotation on top of the running one, and the picture
    // would turn twice as fast.
    if (animating_) return;
    animating_ = true;
    // A turn of 270 degrees each second, so a full circle takes about 1.33 seconds.
    runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, -270.0f)));
    setVisible(true);
}

void ActivityIndicator::stopAnimating()
{
    if (!animating_) return;
    stopAllActions();
    if (hideWhenStopped_) setVisible(false);
    animating_ = false;
}

void ActivityIndicator::setHidenWhenStop(bool hide)
{
    hideWhenStopped_ = hide;
    // While it spins, only the flag is stored and stopAnimating does the hiding. Passing false
    // never brings a hidden picture back; startAnimating does.
    if (hide && !animating_) setVisible(false);
}

IndicatorLayer* IndicatorLayer::create()
{
    auto* layer = new IndicatorLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    layer->setContentSize(size);
    layer->setTouchEnabled(true); // a touch-enabled layout swallows what it takes
    layer->indicator_ = ActivityIndicator::create();
    layer->indicator_->setPosition(size.width / 2, size.height / 2);
    layer->addChild(layer->indicator_);
    return layer;
}
