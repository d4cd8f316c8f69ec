// Marker effects.
#include "game/avatar/Effect.h"

#include "game/avatar/EffectModel.h"

#include "engine/events/Touch.h"

// Builds a marker animation and reports taps on it to one callback. create() registers the
// armature files, places the effect and attaches a recognizer; taps then arrive through the
// recognizer or through handleTap().
Effect* Effect::create(const std::string& name, const engine::Vec2& position, bool playNow)
{
    if (!EffectModel::getInstance()->readyModel(name)) return nullptr;
    auto* effect = new Effect();
    // Not yet autoreleased, so a failed init must delete it here.
    if (!effect->init(name)) {
        delete effect;
        return nullptr;
    }
    effect->autorelease();
    effect->setLocalZOrder(2);
    effect->setPosition(position);
    if (playNow) effect->getAnimation()->playWithIndex(0);
    effect->recognizer_ = SingleTouchRecognizer::create(effect, effect);
    if (effect->recognizer_) effect->recognizer_->setMode(1);
    return effect;
}

Effect::~Effect()
{
    if (recognizer_) recognizer_->removeTouchEvent();
}

bool Effect::hitTest(const engine::Vec2& parentPoint) const
{
    engine::Rect box = getBoundingBox();
    // Centres the box: 40 by 20 at position (100, 50) spans 80 to 120 and 40 to 60.
    box.origin = getPosition() - engine::Vec2(box.size.width / 2, box.size.height / 2);
    return box.containsPoint(parentPoint);
}

bool Effect::handleTap(const engine::Vec2& parentPoint)
{
    if (!hitTest(parentPoint)) return false;
    // A hit counts as handled even when no callback is set.
    if (tap_) tap_(this);
    return true;
}

bool Effect::onTouchBegan(engine::Touch* touch, engine::Event*)
{
    if (!touch || !isVisible() || !getParent()) return false;
    return hitTest(getParent()->convertToNodeSpace(touch->getLocation()));
}

void Effect::onSingleTapped(engine::Touch*, engine::Event*)
{
    if (tap_) tap_(this);
}
