// The home room's tasks: loading the room's tasks, their bubbles, running their scripts, the
// reward; and the gift boxes the points pop-up opens.
#include "game/scenes/MyRoomScene.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/AudioEngine.h"
#include "game/app/EventNames.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterAI.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/SocketProxy.h"
#include "game/room/DecorationSprite.h"
#include "game/scenes/ActionBubble.h"
#include "game/scenes/ActionReward.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/PresentScene.h"
#include "game/scenes/TaskModel.h"

#include <algorithm>

namespace {

constexpr uint16_t kOwnerTask = 1;          // the task whose bubble stands on the owner's avatar
constexpr uint16_t kOneBubbleTask = 7;      // taps take only their own bubble away
constexpr int kOwnerObjectId = 1;
constexpr float kBesideOwner = 160;         // where the player stands for the owner's task
constexpr const char* kKissSound = "ui21_kiss.mp3";
constexpr const char* kSleep = "sleep";

int64_t ownId()
{
    return CharacterManager::getInstance()->getOwnUserId();
}

int64_t roomOwner()
{
    return FriendManager::getInstance()->getRoomOwnerID();
}

// A walk comes as several actions, so they are spliced in at the end and keep their place among
// the script's other steps.
void append(Character::ActionList& list, const Character::ActionList& more)
{
    list.insert(list.end(), more.begin(), more.end());
}

// The bottom middle of a sprite: where its task's avatar heads for.
engine::Vec2 bottomMiddle(DecorationSprite* sprite)
{
    // Takes the sprite's position as its lower left corner: at (100, 40) with a width of 60 the
    // result is (130, 40).
    return sprite->getPosition() + engine::Vec2(sprite->getContentSize().width / 2, 0);
}

} // namespace

// A delegate already set on the task manager, whoever it is, counts as "already loaded", so a
// second call asks for nothing. leaveTasks takes the delegate away again, and the next load
// depends on that.
void MyRoomScene::loadTaskOnline()
{
    // A visitor has no session: no tasks to ask for, nothing to be paid.
    if (CharacterManager::getInstance()->getVisitorMode()) return;
    // Comes before the delegate check, so the reward listener is also set on a return where the
    // load itself is skipped.
    subscribe(taskRewardListener_, EVENT_TASK_REWARD, [this](int status) { onTaskRewardCallback(status); });
    TaskManager* tasks = TaskManager::getInstance();
    // Coming back from a screen pushed over this one: the bubbles are still here.
    if (tasks->getDelegate()) return;
    tasks->setDelegate(this);
    // Without tasks the owner says what is on its mind instead; a load that fails or cannot
    // be sent leaves the room without bubbles, so the note comes then too.
    subscribe(taskLoadListener_, EVENT_TASK_LOAD, [this](int status) {
        // Status 0 does nothing here: taskLoadFinished decides about the note itself, once it
        // knows whether a bubble stands on the owner.
        if (status != 0) loadOwnerNote();
    });
    if (!tasks->loadInroomTask()) {
        engine::log("MyRoomScene: task list not sent");
        later([this] { loadOwnerNote(); });
    }
}

// The owner is checked when asking and again when the answer arrives, since the avatar may be gone
// by then. The listener is set before the request goes out, so the answer cannot come too early
// for it.
void MyRoomScene::loadOwnerNote()
{
    if (!owner_) return;
    subscribe(roleNoteListener_, EVENT_LOAD_ROLE_NOTE, [this](int status) {
        if (status == 0 && owner_) owner_->showKessaBubble();
    });
    SocketProxy::getInstance()->loadRoleNote(roomOwner());
}

// Goes through the objects of each task and places bubbles by their rule: "all" marks every
// matching sprite, "one" marks a single random sprite or the owner's avatar. Each placed bubble is
// entered both in its action's list and in taskBubbles_; removeTaskBubbles takes it out of both,
// so the two must stay in step.
void MyRoomScene::taskLoadFinished()
{
    IsometricScene* room = getIsometricScene();
    if (!room || leaving_) return;
    // A second answer replaces what the first one placed.
    removeTaskBubbles(nullptr, nullptr);
    bool onOwner = false;
    auto place = [&](TaskModel* task, ObjectModel* object, DecorationSprite* sprite, bool one) {
        ActionBubble* bubble = ActionBubble::create(task->taskId);
        if (!bubble) return;
        bubble->setBubble(object->bubble, false);
        const engine::Vec2 position = bottomMiddle(sprite);
        bubble->setAttachPosition(position);
        bubble->setAttachType(ActionBubble::kOnFurniture);
        // A sprite that refuses the bubble ends it here, before either list knows of it; otherwise
        // a spot would point at a bubble nobody sees.
        if (!sprite->addBubble(bubble)) return;
        // The tap can come long after this loop, even after the task list has changed, so the
        // callback holds its own references to task, action and sprite.
        engine::RefPtr<TaskModel> keepTask(task);
        engine::RefPtr<ActionModel> action = task->action;
        engine::RefPtr<DecorationSprite> keepSprite(sprite);
        if (one) {
            // This kind passes only the bubble, and the task is looked up by id at the tap; the
            // other kind carries the kept objects along.
            bubble->setTapCallback([this](ActionBubble* tapped) { actionsOnClickBubble(tapped); });
        } else {
            bubble->setTapCallback([this, keepTask, action, keepSprite, position](ActionBubble* tapped) {
                actionForBubble(keepTask.get(), action.get(), tapped, keepSprite.get(), position);
            });
        }
        action->bubbles.emplace_back(bubble);
        taskBubbles_.push_back({bubble, action, keepSprite});
    };

    for (TaskModel* task : TaskManager::getInstance()->getTasks()) {
        if (!task->action) continue;
        for (const auto& object : task->action->objects) {
            const bool all = object->bubbleRule == "all";
            const bool one = object->bubbleRule == "one";
            // An object id wins over a category: with objectId 12 and categoryId 3 only sprites of
            // decoration 12 match. With neither above zero nothing is placed.
            if (all && (object->objectId > 0 || object->categoryId > 0)) {
                for (DecorationSprite* sprite : room->getObjectSprites()) {
                    const bool match = object->objectId > 0 ? sprite->getDecorationId() == object->objectId
                                                            : sprite->getCategoryID() == object->categoryId;
                    if (match) place(task, object.get(), sprite, false);
                }
            }
            // The category only has to be set; the candidates are the sprites whose own bubble id
            // equals the task's id.
            if (one && object->categoryId > 0) {
                std::vector<DecorationSprite*> candidates;
                for (DecorationSprite* sprite : room->getObjectSprites()) {
                    if (sprite->getBubbleID() == int(task->taskId)) candidates.push_back(sprite);
                }
                if (!candidates.empty()) {
                    // Both bounds are included, so three candidates give 0 to 2. The empty check
                    // above matters, because size() - 1 of an empty list would wrap round to a
                    // huge index.
                    std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
                    place(task, object.get(), candidates[pick(CharacterAI::random())], true);
                }
            }
            if (one && object->objectId == kOwnerObjectId && owner_) {
                ActionBubble* bubble = ActionBubble::create(task->taskId);
                if (!bubble) continue;
                bubble->setBubble(object->bubble, false);
                bubble->setAttachPosition(owner_->getPosition() + engine::Vec2(owner_->getRoleSize().width / 2, 0));
                bubble->setAttachType(ActionBubble::kOnAvatar);
                bubble->setTapCallback([this](ActionBubble* tapped) { actionsOnClickBubble(tapped); });
                owner_->addBubble(bubble);
                task->action->bubbles.emplace_back(bubble);
                // No sprite goes with the owner's bubble: tapTaskBubbleOn passes over it for any
                // real sprite, and removeTaskBubbles has no sprite to tell.
                taskBubbles_.push_back({bubble, task->action, nullptr});
                onOwner = true;
            }
        }
    }
    // The owner shows either a task bubble or its note, so the note is asked for only when no
    // bubble landed on it.
    if (!onOwner) loadOwnerNote();
}

// Builds the step without running it: raise the flag and start, wait, lower the flag. The flag is
// what allowRoomTap looks at. A sequence cut short never reaches its last call, and then
// stopTaskScript has to lower it. The actions hold a reference to the scene, so it outlives them.
// Negative seconds count as 0.
engine::RefPtr<engine::FiniteTimeAction> MyRoomScene::timedTaskStep(float seconds, std::function<void()> start)
{
    engine::RefPtr<MyRoomScene> self(this);
    // While it lasts the floor takes no taps, so the script cannot be walked away from.
    return engine::Sequence::create(engine::CallFunc::create([self, start] {
                                        self->timedTaskStep_ = true;
                                        start();
                                    }),
                                    engine::DelayTime::create(std::max(0.0f, seconds)),
                                    engine::CallFunc::create([self] { self->timedTaskStep_ = false; }));
}

// Turns the task's steps into one action list for the player, with walks, poses and the owner's
// replies in script order. Unlike actionForBubble, it finishes the task, removes the bubbles and
// reports the result only at the end of the list.
void MyRoomScene::actionsOnClickBubble(ActionBubble* bubble)
{
    if (!bubble || !player_ || taskRunning_) return;
    // Set before the lookup, so the exit for a missing task must clear it again, or no later
    // bubble would react.
    taskRunning_ = true;
    actions_->restoreCharaterToBackground();
    engine::RefPtr<TaskModel> task = TaskManager::getInstance()->getTask(bubble->getTaskId());
    if (!task || !task->action) {
        taskRunning_ = false;
        return;
    }
    const uint16_t taskId = task->taskId;
    const bool onOwner = bubble->getAttachType() == ActionBubble::kOnAvatar;
    // Copied out now, because the steps run later and use these values rather than the bubble.
    const engine::Vec2 target = bubble->getAttachPosition();
    engine::RefPtr<MyRoomScene> self(this);
    if (taskId == kOwnerTask && owner_) {
        // The owner's own behaviour is halted so that it does not wander off while the player
        // walks up; finishCharacterReward starts it again.
        if (CharacterAI::hasInstance()) CharacterAI::getInstance()->stopAction();
        owner_->stopMoveAction(true);
        owner_->setMotionState("stand");
    }

    Character::ActionList list;
    for (const auto& step : task->action->animations) {
        const std::string doing = step->doing;
        if (doing == "walk") {
            if (step->which == "friend" && owner_) {
                // Starts at once on the owner and is not queued in the player's list, so the owner
                // may already be walking while the player's earlier steps still run.
                owner_->startAction(actions_->characterWalkAction(owner_.get(), target, false), true);
            } else if (step->which == "me") {
                engine::Vec2 to = target;
                if (onOwner && owner_) {
                    // The player stops on the side it comes from. With the owner at x 500, a
                    // player at 700 heads for 660 and one at 300 for 340; the owner turns to that
                    // side. Equal x counts as left.
                    const bool right = player_->getPositionX() > owner_->getPositionX();
                    to = owner_->getPosition() + engine::Vec2(right ? kBesideOwner : -kBesideOwner, 0);
                    owner_->setDirection(right, true);
                }
                append(list, actions_->characterWalkAction(player_.get(), to, false));
            }
        } else if (step->which == "friend") {
            // Runs when the player's script gets here. An owner still busy, for instance with its
            // walk, skips this pose; the script does not wait for it.
            list.emplace_back(engine::CallFunc::create([self, doing, onOwner, target] {
                Character* owner = self->owner_.get();
                if (!owner || owner->isActionRunning()) return;
                owner->autoSetDirection(onOwner && self->player_ ? self->player_->getPosition() : target);
                owner->setMotionState(doing);
            }));
        } else if (step->which == "me") {
            list.push_back(timedTaskStep(step->times, [self, doing, onOwner, target, taskId] {
                Character* player = self->player_.get();
                if (!player) return;
                if (onOwner && self->owner_) {
                    // Side by side the two stand on nearly one line: face the owner, not the wall.
                    player->setDirection(self->owner_->getPositionX() > player->getPositionX(), true);
                } else {
                    player->autoSetDirection(target);
                }
                player->setMotionState(doing);
                if (taskId == kOwnerTask) AudioEngine::getInstance()->playEffect(kKissSound);
            }));
        }
    }
    engine::RefPtr<ActionModel> action = task->action;
    // The closing step, with taskRunning_ held until here so that a second tap is ignored. A
    // script stopped earlier never gets this far: its bubbles stay and no result goes out. The
    // reward is shown even when sending fails, which is only logged.
    list.emplace_back(engine::CallFunc::create([self, action, taskId] {
        self->removeTaskBubbles(action.get(), nullptr);
        TaskManager::getInstance()->finishTask(taskId);
        self->taskRunning_ = false;
        if (!SocketProxy::getInstance()->sendTaskResult(ownId(), taskId, 0, roomOwner(), 1))
            engine::log("MyRoomScene: result of task %d not sent", int(taskId));
        self->finishCharacterReward(taskId);
    }));
    player_->startAction(list, true);
}

// Runs the script of a bubble placed by the "all" rule. The task is marked finished before the
// first step, and the bubbles go as the list begins, so breaking off the walk does not bring them
// back.
void MyRoomScene::actionForBubble(TaskModel* task, ActionModel* action, ActionBubble* bubble, DecorationSprite* sprite,
                                  const engine::Vec2& position)
{
    // A script already running holds every bubble, as it does for the other kind.
    if (!task || !action || !player_ || taskRunning_) return;
    taskRunning_ = true;
    TaskManager::getInstance()->finishTask(task->taskId);
    actions_->restoreCharaterToBackground();
    engine::RefPtr<MyRoomScene> self(this);
    engine::RefPtr<ActionModel> keepAction(action);
    // Keeps the bubble alive until the first action has compared it with the placed ones and
    // removed it.
    engine::RefPtr<ActionBubble> tapped(bubble);
    engine::RefPtr<DecorationSprite> keepSprite(sprite);
    const bool onlyTapped = task->taskId == kOneBubbleTask;

    Character::ActionList list;
    list.emplace_back(engine::CallFunc::create([self, keepAction, tapped, onlyTapped] {
        // For kOneBubbleTask the other bubbles of the action stay and can be tapped in turn; for
        // other tasks one tap clears them all.
        self->removeTaskBubbles(keepAction.get(), onlyTapped ? tapped.get() : nullptr);
    }));
    for (const auto& step : action->animations) {
        const std::string doing = step->doing;
        if (doing == "walk") {
            if (step->which == "me") append(list, actions_->characterWalkAction(player_.get(), position, false));
            else if (step->which == "friend" && owner_)
                owner_->startAction(actions_->characterWalkAction(owner_.get(), position, false), true);
        } else if (step->which == "friend") {
            list.emplace_back(engine::CallFunc::create([self, doing] {
                Character* owner = self->owner_.get();
                if (!owner || owner->isActionRunning()) return;
                if (self->player_) owner->autoSetDirection(self->player_->getPosition());
                owner->setMotionState(doing);
            }));
        } else if (step->which == "me") {
            list.push_back(timedTaskStep(step->times, [self, doing, keepSprite] {
                Character* player = self->player_.get();
                if (!player) return;
                if (doing == kSleep && keepSprite) {
                    // Lying down takes the bed's own facing; the turn below would lay the
                    // avatar across it at two of the rotations.
                    self->actions_->attachPlayerTo(keepSprite.get());
                } else if (keepSprite) {
                    // Direction true faces right, as in the owner's script, so furniture at 0 or
                    // 270 turns the player left and at 90 or 180 right. Any other rotation keeps
                    // the present facing.
                    switch (keepSprite->getDisplayRotation()) {
                    case Rotation0:
                    case Rotation270: player->setDirection(false, true); break;
                    case Rotation180:
                    case Rotation90: player->setDirection(true, true); break;
                    default: break;
                    }
                }
                player->setMotionState(doing);
            }));
        }
    }
    // Up from the bed or chair again once the script is over.
    list.emplace_back(engine::CallFunc::create([self] {
        self->actions_->restoreCharaterToBackground();
        self->taskRunning_ = false;
    }));
    player_->startAction(list, true);
}

// The player leaves any pose from the script before the reward appears. The owner's behaviour
// resumes only if it exists and is not already running, so this also suits tasks that never
// stopped it.
void MyRoomScene::finishCharacterReward(uint16_t taskId)
{
    actions_->restoreCharaterToBackground();
    if (owner_ && CharacterAI::hasInstance() && !CharacterAI::getInstance()->isAIRunning()) {
        CharacterAI::getInstance()->startAction();
    }
    if (player_) player_->showReward(ActionReward::create(taskId));
}

void MyRoomScene::onTaskRewardCallback(int status)
{
    // The points are the server's: its balance is already in the character manager.
    if (status == 0) updateMoneyLabel();
}

// More than a question: outside a timed step it also releases taskRunning_, so a tap that breaks
// off a walk lets the next bubble start. Call it only for a tap that will really be acted on.
bool MyRoomScene::allowRoomTap()
{
    if (timedTaskStep_) return false;
    taskRunning_ = false;
    return true;
}

bool MyRoomScene::tapTaskBubbleOn(DecorationSprite* sprite)
{
    // A sprite that carries bubbles of two tasks shows the last one on top: that one runs.
    for (auto spot = taskBubbles_.rbegin(); spot != taskBubbles_.rend(); ++spot) {
        if (spot->sprite.get() != sprite) continue;
        // The tap may lead to removeTaskBubbles, which replaces taskBubbles_ and leaves the
        // iterator dangling. So the bubble is held on its own and the loop is left right after;
        // true means a bubble was found, even if a running script ignored the tap.
        engine::RefPtr<ActionBubble> bubble = spot->bubble;
        bubble->tap();
        return true;
    }
    return false;
}

// A null argument matches everything: two nulls clear the room, an action alone clears its
// bubbles, an action with a bubble removes just that one. The kept spots hold their order, which
// tapTaskBubbleOn relies on to find the top one.
void MyRoomScene::removeTaskBubbles(ActionModel* action, ActionBubble* only)
{
    std::vector<TaskBubbleSpot> kept;
    for (TaskBubbleSpot& spot : taskBubbles_) {
        const bool goes = (!action || spot.action.get() == action) && (!only || spot.bubble.get() == only);
        if (!goes) {
            kept.push_back(spot);
            continue;
        }
        if (spot.sprite) spot.sprite->getBubble(); // the sprite forgets it
        spot.bubble->removeFromParent();
        auto& list = spot.action->bubbles;
        list.erase(std::remove(list.begin(), list.end(), spot.bubble), list.end());
    }
    taskBubbles_ = std::move(kept);
}

// Resets only the flags; actions already running on the avatars are not stopped here.
void MyRoomScene::stopTaskScript()
{
    taskRunning_ = false;
    timedTaskStep_ = false;
}

void MyRoomScene::leaveTasks()
{
    stopTaskScript();
    removeTaskBubbles(nullptr, nullptr);
    if (!TaskManager::hasInstance()) return;
    TaskManager* tasks = TaskManager::getInstance();
    // Cleared only while it is still this scene, so a delegate set by another one since then
    // survives.
    if (tasks->getDelegate() == this) tasks->setDelegate(nullptr);
}

void MyRoomScene::openGiftBoxes()
{
    engine::Scene* scene = PresentScene::createScene();
    PresentScene* boxes = nullptr;
    // The new scene carries the gift-box layer as a child. A failed cast sets the pointer back to
    // null, so after the loop it is either the match or null.
    for (engine::Node* child : scene->getChildren()) {
        if ((boxes = dynamic_cast<PresentScene*>(child))) break;
    }
    if (!boxes) {
        engine::log("MyRoomScene: the gift-box screen could not be made");
        return;
    }
    boxes->setMoney(std::to_string(CharacterManager::getInstance()->getPoints()));
    // Pushed, not replaced: this room stays underneath with its bubbles and its delegate.
    engine::Director::getInstance()->pushScene(scene);
}
