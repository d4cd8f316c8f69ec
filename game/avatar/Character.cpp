// The avatar node's life: creation, facing, motions, action sequences, events, note bubble.
#include "game/avatar/Character.h"

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/ui/ClippingRectangleNode.h"
#include "game/avatar/AvatarLog.h"
#include "game/avatar/CharacterAI.h"
#include "game/avatar/FeedItem.h"

#include <cmath>

using engine::armature::Armature;
using engine::armature::MovementEventType;

namespace {

// Builds an avatar from a front and a back armature, shows one of them at a time and keeps facing,
// motion and scale in step between the two. Motions play on the visible view and come from action
// sequences, body frame events and the note bubble alike. The bubble and the idle driver take
// turns: showing a bubble stops the driver, and removing it starts the driver again. Both views
// must exist before facing, speed or scale is touched, which initWithModel() ensures for an avatar
// made by create().
constexpr const char* kRollKey = "kessa_roll";
constexpr const char* kBubbleEndKey = "kessa_end";
constexpr float kBubbleSeconds = 15;
constexpr float kRollInterval = 0.1f;
// Together with the interval this scrolls the note by about 30 units a second.
constexpr float kRollStep = 3;
constexpr float kTextClipWidth = 135;
constexpr float kTextClipHeight = 90;
constexpr float kTextClipX = 12;

} // namespace

Character* Character::create(CharacterModel* model)
{
    auto* character = new Character();
    // Autorelease comes only after a successful init, so a failed avatar can be deleted directly.
    // Its destructor then runs with the views and the model possibly still unset, hence the null
    // checks there.
    if (!character->initWithModel(model)) {
        delete character;
        return nullptr;
    }
    character->autorelease();
    return character;
}

// Unhooks the avatar from objects that may outlive it. The driver is asked for only if it already
// exists, so destroying an avatar never creates one. The view callbacks hold a raw `this`, and
// another owner could keep an armature alive, so they are cleared before the members go.
Character::~Character()
{
    // The idle driver keeps its avatar without a reference.
    if (CharacterAI::hasInstance()) CharacterAI::getInstance()->forgetCharacter(this);
    if (frontView_) frontView_->getAnimation()->setFrameEventCallFunc(nullptr);
    if (frontView_) frontView_->getAnimation()->setMovementEventCallFunc(nullptr);
    if (backView_) backView_->getAnimation()->setFrameEventCallFunc(nullptr);
    if (model_) model_->removeDelegate(this);
}

bool Character::initWithModel(CharacterModel* model)
{
    if (!model || !engine::Sprite::init()) return false;
    Armature* front = Armature::create(model->getKidFrontName());
    Armature* back = Armature::create(model->getKidBackName());
    // Checked before the model is stored and the delegate registered, so a failure here leaves
    // nothing to undo in the model.
    if (!front || !back) {
        avatar::logFaultOnce("armatures", "avatar armatures \"" + model->getKidFrontName() + "\" / \"" +
                                              model->getKidBackName() + "\" not registered; no avatar made");
        return false;
    }
    model_ = model;
    // Balanced by removeDelegate() in the destructor.
    model_->addDelegate(this);
    shadow_ = engine::Sprite::create("shadow.png");
    if (shadow_) {
        shadow_->setAnchorPoint({0.5f, 0});
        addChild(shadow_.get(), -1);
    }
    frontView_ = front;
    frontView_->setAnchorPoint({0.5f, 0});
    addChild(front);
    initBoneNameList(front);
    backView_ = back;
    backView_->setAnchorPoint({0.6f, 0});
    addChild(back);
    initBoneNameList(back);
    backView_->setVisible(false);
    left_ = true;
    front_ = true;
    applyScale(true);
    // One tile in the room's depth order, its origin set as the avatar walks.
    setObjectTileSize({1, 1}, 1.0f);

    // Both views share this handler, so onFrameEvent() cannot tell from its arguments alone which
    // view sent the event; it goes by bone name.
    auto frameEvent = [this](engine::armature::Bone* bone, const std::string& event, int origin, int current) {
        onFrameEvent(bone, event, origin, current);
    };
    frontView_->getAnimation()->setFrameEventCallFunc(frameEvent);
    backView_->getAnimation()->setFrameEventCallFunc(frameEvent);
    frontView_->getAnimation()->setMovementEventCallFunc(
        [this](Armature* armature, MovementEventType kind, const std::string& name) {
            onMovementEvent(armature, kind, name);
        });
    // Comes after the views are in place and the delegate is registered, so a dress change
    // reported from here on finds both armatures ready.
    model_->initPuton();
    changeExpression("normal");
    return true;
}

Armature* Character::getVisibleArmature() const
{
    return front_ ? frontView_.get() : backView_.get();
}

// ---- motions and facing -----------------------------------------------------------------------

bool Character::setMotionState(const std::string& name)
{
    Armature* visible = getVisibleArmature();
    Armature* hidden = front_ ? backView_.get() : frontView_.get();
    // A movement the visible view lacks is refused before anything stops, so the current motion
    // keeps playing and motion_ keeps its name.
    if (!visible || !visible->getArmatureData().getMovement(name)) return false;
    hidden->getAnimation()->stop();
    visible->getAnimation()->play(name);
    motion_ = name;
    return true;
}

void Character::setMotionSpeed(float speed)
{
    frontView_->getAnimation()->setSpeedScale(speed);
    backView_->getAnimation()->setSpeedScale(speed);
}

void Character::applyScale(bool mirrored)
{
    // Both views carry the role scale, so a turn never shows the other view at another size.
    mirrored_ = mirrored;
    // Mirroring is a negative x scale. With role scale 0.8, a mirrored view gets x -0.8 and y 0.8.
    const float x = mirrored ? -roleScale_ : roleScale_;
    for (Armature* view : {frontView_.get(), backView_.get()}) {
        view->setScaleX(x);
        view->setScaleY(roleScale_);
    }
}

void Character::setDirection(bool left, bool front)
{
    left_ = left;
    front_ = front;
    frontView_->setVisible(front);
    backView_->setVisible(!front);
    if (!motion_.empty()) {
        // setMotionState() takes its name by reference and writes motion_, so it gets a copy that
        // cannot change under it. Playing the motion again is what moves it to the view now shown
        // and stops the other one.
        const std::string motion = motion_;
        setMotionState(motion);
    }
    // The views need opposite mirroring for the same side: with left true, the front view is
    // mirrored and the back view is not; with left false, it is the other way round.
    applyScale(left == front);
}

// Picks the view from the vertical direction and the mirroring from the horizontal one. From (100,
// 100) to (150, 180), d.y is 80, so the back view comes up; x grows, so left_ becomes true and
// applyScale(false) leaves the back view unmirrored. With equal y the view stays as it is, and
// equal x counts as the second branch. The result matches the left == front rule of
// setDirection().
void Character::autoSetDirection(const engine::Vec2& target)
{
    const engine::Vec2 d = target - getPosition();
    if (d.y > 0 && front_) {
        setDirection(left_, false);
    } else if (d.y < 0 && !front_) {
        setDirection(left_, true);
    }
    if (getPosition().x < target.x) {
        applyScale(front_);
        left_ = true;
    } else {
        applyScale(!front_);
        left_ = false;
    }
}

void Character::setRoleScale(float scale)
{
    // The sign of the x scale is reserved for mirroring, so only the size is taken: -0.8 is stored
    // as 0.8 and the current mirroring is applied again.
    roleScale_ = std::fabs(scale);
    applyScale(mirrored_);
}

engine::Size Character::getRoleSize() const
{
    return frontView_->getBoundingBox().size;
}

float Character::getFrontHeight() const
{
    // Uses the front view even while the back view is shown, so things placed above the head do
    // not depend on the facing.
    return frontView_->getBoundingBox().size.height;
}

void Character::hideShadow()
{
    if (shadow_) shadow_->setVisible(false);
}

void Character::showShadow()
{
    if (shadow_) shadow_->setVisible(true);
}

// ---- action sequences -------------------------------------------------------------------------

void Character::startAction(const ActionList& actions, bool appendStand)
{
    // A new list replaces the running one; the old sequence is cancelled rather than finished, so
    // its remaining steps do not run.
    if (sequence_) {
        stopAction(sequence_.get());
        sequence_ = nullptr;
    }
    actions_.clear();
    actions_ = actions;
    if (appendStand) {
        // This last step clears sequence_ when the list ends by itself, which is what turns
        // isActionRunning() false, and then puts the avatar back to "stand".
        actions_.push_back(engine::CallFunc::create([this] {
            // Keeps the avatar alive to the end of the callback, whatever the stop and the clear
            // below release.
            engine::RefPtr<Character> keep(this);
            if (sequence_) {
                stopAction(sequence_.get());
                sequence_ = nullptr;
            }
            actions_.clear();
            setMotionState("stand");
        }));
    }
    // An empty list without the stand step amounts to a plain cancel: the old sequence is gone and
    // the motion is left alone.
    if (actions_.empty()) return;
    std::vector<engine::FiniteTimeAction*> steps;
    for (const auto& action : actions_) steps.push_back(action.get());
    sequence_ = runAction(engine::Sequence::createWithVector(steps));
}

void Character::stopMoveAction(bool)
{
    if (sequence_) {
        stopAction(sequence_.get());
        sequence_ = nullptr;
        actions_.clear();
    }
    // Played even when no sequence was running, so this also ends a motion set directly.
    setMotionState("stand");
}

void Character::addBubble(engine::Node* node)
{
    if (!node) return;
    // For a node anchored at its middle, the lower edge meets the top of the front view: with a
    // front height of 120 and a node 60 high, y is 150 and the edge is at 120.
    node->setPosition({0.5f, getFrontHeight() + node->getContentSize().height / 2});
    addChild(node);
}

void Character::showReward(Armature* reward)
{
    if (!reward) return;
    // The same reward may be shown again without being removed first. A different one replaces the
    // old, whose callback is cleared beforehand so that it can no longer report to this avatar.
    if (reward_ && reward_.get() != reward) {
        reward_->getAnimation()->setMovementEventCallFunc(nullptr);
        reward_->removeFromParent();
    }
    reward->setAnchorPoint({0.5f, 0});
    reward->setPosition({0.5f, 1.2f * getFrontHeight()});
    // A finished reward is hidden but stays a child, so showing it again must not add it a second
    // time.
    if (reward->getParent() != this) addChild(reward);
    reward->setVisible(true);
    reward_ = reward;
    reward->getAnimation()->setMovementEventCallFunc(
        [this](Armature* armature, MovementEventType kind, const std::string& movement) {
            onRewardEvent(armature, kind, movement);
        });
}

// ---- events -----------------------------------------------------------------------------------

void Character::onFrameEvent(engine::armature::Bone* bone, const std::string& event, int, int)
{
    if (!bone) return;
    const std::string& name = bone->getBoneData().name;
    if (name == "bone_head") {
        // Repeats of the same head event are dropped, so the expression is worked out again only
        // when the event name changes.
        if (event == lastHeadEvent_) return;
        lastHeadEvent_ = event;
        changeExpressionFromEvent(event);
    } else if (name == "bone_body" || name == "bone_bbody") {
        if (event == "takeOff") {
            if (!takeOff_) tempTakeOffDress();
        } else {
            // Any other body event is taken as a motion name; one the visible view does not have
            // changes nothing.
            setMotionState(event);
        }
    }
}

void Character::onMovementEvent(Armature*, MovementEventType, const std::string&) {}

void Character::onRewardEvent(Armature* armature, MovementEventType kind, const std::string&)
{
    if (kind != MovementEventType::COMPLETE || !armature) return;
    armature->getAnimation()->stop();
    armature->getAnimation()->setMovementEventCallFunc(nullptr);
    armature->setVisible(false);
    // Clears the member only if it still refers to the armature that finished, so a newer reward
    // is not forgotten.
    if (reward_.get() == armature) reward_ = nullptr;
}

// ---- note bubble ------------------------------------------------------------------------------

void Character::showKessaBubble()
{
    engine::RefPtr<FeedItem> feed = FeedItem::create();
    // Decoded before anything is changed, so an unreadable note leaves the current bubble and the
    // idle driver as they were.
    if (!model_ || !feed->decodeFeed(model_->getKessaFeed())) return;
    // Otherwise the driver's next random motion could replace the pose of the note.
    CharacterAI::getInstance()->stopAction();
    if (bubble_) {
        bubble_->removeFromParent();
        bubble_ = nullptr;
        label_ = nullptr;
    }
    engine::Sprite* bubble = engine::Sprite::create("userinterface/kessa/bg_bubble.png");
    if (!bubble) return;
    bubble_ = bubble;
    addBubble(bubble);
    const float height = bubble->getContentSize().height;
    auto* clip = engine::ui::ClippingRectangleNode::create({0, 0, kTextClipWidth, kTextClipHeight});
    clip->setAnchorPoint({0, 0});
    clip->setPosition({kTextClipX, 0});
    bubble->addChild(clip);
    engine::Label* label = engine::Label::createWithTTF(feed->text, "userinterface/font/FZY4JW--GB1-0.TTF", 22);
    if (label) {
        label->setTextColor({17, 17, 17, 255});
        label->setAlignment(engine::TextHAlignment::CENTER);
        // The left anchor makes position.x the left edge of the text, which the limit in
        // rollText() relies on.
        label->setAnchorPoint({0, 0.5f});
        label->setPosition({0, height / 2});
        clip->addChild(label);
        label_ = label;
    }
    setMotionState(CharacterAI::getMotionWithPOSE(feed->pose, getGender()));
    changeExpression(feed->expression);
    schedule([this](float dt) { rollText(dt); }, kRollInterval, kRollKey);
    scheduleOnce([this](float dt) { removeTheKessaBubble(dt); }, kBubbleSeconds, kBubbleEndKey);
}

void Character::rollText(float)
{
    if (!label_) return;
    const float width = label_->getContentSize().width;
    engine::Vec2 position = label_->getPosition();
    // Once the right end of the text has passed the clip's right edge, the text jumps back to the
    // start. A text 200 wide has its limit at -65: it moves in steps of 3 to -66, and the next
    // tick returns it to 0. A text 100 wide has its limit at +35, so it stays at 0.
    if (position.x < -(width - kTextClipWidth)) {
        position.x = 0;
    } else {
        position.x -= kRollStep;
    }
    label_->setPosition(position);
}

void Character::removeTheKessaBubble(float)
{
    // Both timers are cancelled because this may also be called before the 15 seconds are up; a
    // leftover end timer could otherwise remove a later bubble too early.
    unschedule(kRollKey);
    unschedule(kBubbleEndKey);
    if (bubble_) bubble_->removeFromParent();
    bubble_ = nullptr;
    label_ = nullptr;
    setMotionState("stand");
    changeExpression("normal");
    CharacterAI::getInstance()->startAction();
}
