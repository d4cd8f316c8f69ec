// The scroll-forever motion of long names and descriptions.
#include "game/scenes/ScrollingLabel.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Node.h"

namespace ScrollingLabel {

// Fits a label into a clip area and gives one that is too wide an endless scroll at a constant
// speed: an overflow of 160 points takes 160 * 0.0125 = 2 s.
float passDuration(float overflow) { return overflow * 0.0125f; }

void place(engine::Node* label, const engine::Size& clipSize, bool centreWhenFits)
{
    if (!label) return;
    // An earlier scroll may have stopped halfway through a fade, so the opacity is reset along
    // with the motion.
    label->stopAllActions();
    label->setOpacity(255);
    label->setAnchorPoint({0.0f, 0.5f});
    const float width = label->getContentSize().width * label->getScaleX();
    const float y = clipSize.height * 0.5f;
    const float overflow = width - clipSize.width;
    if (overflow <= 0.0f) {
        label->setPosition({centreWhenFits ? (clipSize.width - width) * 0.5f : 0.0f, y});
        return;
    }
    const engine::Vec2 start{0.0f, y};
    label->setPosition(start);
    // MoveBy is relative, so each round has to be put back at the start, and that happens while
    // the label is faded out.
    auto* pass = engine::Sequence::create(
        engine::Show::create(), engine::DelayTime::create(1.5f),
        engine::MoveBy::create(passDuration(overflow), {-overflow, 0.0f}), engine::DelayTime::create(0.8f),
        engine::FadeOut::create(0.8f), engine::Place::create(start), engine::DelayTime::create(0.4f),
        engine::FadeIn::create(0.5f));
    label->runAction(engine::RepeatForever::create(pass));
}

} // namespace ScrollingLabel
