// Marker effects.
#include "game/avatar/Effect.h"

#include "game/avatar/EffectModel.h"

Effect* Effect::create(const std::string& name, const engine::Vec2& position, bool playNow)
{
    if (!EffectModel::getInstance()->readyModel(name)) return nullptr;
    auto* effect = new Effect();
    if (!effect->init(name)) {
        delete effect;
        return nullptr;
    }
    effect->autorelease();
    effect->setLocalZOrder(2);
    effect->setPosition(position);
    if (playNow) effect->getAnimation()->playWithIndex(0);
    return effect;
}

bool Effect::hitTest(const engine::Vec2& parentPoint) const
{
    engine::Rect box = getBoundingBox();
    box.origin = getPosition() - engine::Vec2(box.size.width / 2, box.size.height / 2);
    return box.containsPoint(parentPoint);
}

bool Effect::handleTap(const engine::Vec2& parentPoint)
{
    if (!hitTest(parentPoint)) return false;
    if (tap_) tap_(this);
    return true;
}
