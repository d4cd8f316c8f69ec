// The idle driver, the activity and pose tables, and the avatars' random source.
#include "game/avatar/CharacterAI.h"

#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "game/app/AudioEngine.h"
#include "game/avatar/Character.h"

#include <chrono>

namespace {

// Drives one avatar from a repeating scheduler timer, each tick of which picks an entry of the
// action list at random. A motion entry plays at once with its sound, while a walk entry stops the
// timer and hands over to the walk callback. Sounds are matched to actions by index and refilled
// for the gender of each avatar added. The activity and pose lookups do not depend on the driven
// avatar.
constexpr const char* kTimerKey = "character_ai";

// Returns a reference to the pointer, so creating and destroying the driver can assign through it.
CharacterAI*& instance()
{
    static CharacterAI* ai = nullptr;
    return ai;
}

void playSound(const std::string& file)
{
    // An empty name is the mark for "no sound" in the lists and tables here, and a one-character
    // name is skipped as well.
    if (file.size() > 1) AudioEngine::getInstance()->playEffect(file);
}

} // namespace

// fillSounds() addresses this list by fixed positions, so reordering it means changing the sounds
// too. An entry's share sets its chance: "walk" fills 7 of the 13 places, so a little over half of
// the picks are walks.
CharacterAI::CharacterAI()
    : actions_{"walk", "jianjiande", "walk", "mengda", "walk", "tired", "walk",
               "suprise", "walk", "laugh", "walk", "stand", "walk"}
{
}

CharacterAI* CharacterAI::getInstance()
{
    if (!instance()) instance() = new CharacterAI();
    return instance();
}

bool CharacterAI::hasInstance()
{
    return instance() != nullptr;
}

void CharacterAI::destroyInstance()
{
    if (!instance()) return;
    // The timer's callback holds a raw `this`, so it has to be cancelled before the driver is
    // released.
    instance()->removeCharacter();
    instance()->release();
    instance() = nullptr;
}

std::mt19937& CharacterAI::random()
{
    static std::mt19937 source(
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return source;
}

void CharacterAI::setRandomSeed(uint32_t seed)
{
    random().seed(seed);
}

void CharacterAI::fillSounds(int gender)
{
    // Starts from silence for every action, so indexes not set below, such as the walks, play
    // nothing. For gender 1 that includes index 11, "stand".
    sounds_.assign(actions_.size(), "");
    if (gender == 1) {
        sounds_[1] = "real_17.mp3";
        sounds_[3] = "real_15.mp3";
        sounds_[5] = "real_16.mp3";
        sounds_[7] = "real_20.mp3";
        sounds_[9] = "real_22.mp3";
    } else {
        sounds_[1] = "real_6.mp3";
        sounds_[3] = "real_4.mp3";
        sounds_[5] = "real_5.mp3";
        sounds_[7] = "real_9.mp3";
        sounds_[9] = "real_11.mp3";
        sounds_[11] = "real_1.mp3";
    }
}

void CharacterAI::addCharacter(Character* avatar)
{
    // Runs while avatar_ is still the previous avatar, so that one is left in "stand" instead of
    // partway through an idle motion.
    if (running_) stopAction();
    avatar_ = avatar;
    if (!avatar_) return;
    fillSounds(avatar_->getGender());
    startAction();
}

void CharacterAI::removeCharacter()
{
    // Must come before avatar_ is cleared, because stopAction() needs it to play "stand".
    stopAction();
    sounds_.clear();
    avatar_ = nullptr;
}

void CharacterAI::forgetCharacter(Character* avatar)
{
    if (!avatar || avatar != avatar_) return;
    // Cleared first so that stopAction(), reached through removeCharacter(), does not call into an
    // avatar that is being destroyed.
    avatar_ = nullptr;
    removeCharacter();
}

void CharacterAI::startAction()
{
    if (!avatar_) return;
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Dropping an earlier timer first means a repeated start leaves one timer, which waits the
    // full interval again.
    scheduler->unschedule(kTimerKey, this);
    scheduler->schedule([this](float dt) { randomAction(dt); }, this, kInterval, false, kTimerKey);
    running_ = true;
}

void CharacterAI::stopAction()
{
    engine::Director::getInstance()->getScheduler()->unschedule(kTimerKey, this);
    running_ = false;
    if (avatar_) avatar_->setMotionState("stand");
}

void CharacterAI::randomAction(float)
{
    if (!avatar_) return;
    std::uniform_int_distribution<std::size_t> pick(0, actions_.size() - 1);
    const std::size_t index = pick(random());
    if (actions_[index] == "walk") {
        // The timer stays off after a walk is picked, so the side that handles the walk has to
        // call startAction() for idling to go on.
        stopAction();
        if (walkStart_) walkStart_();
    } else {
        avatar_->setMotionState(actions_[index]);
    }
    // The bounds check matters when the walk callback removes the avatar, which empties the sound
    // list.
    if (index < sounds_.size()) playSound(sounds_[index]);
}

CharacterAI::ActionInfo CharacterAI::getActionInfoWithID(int activityId, int gender)
{
    const bool female = gender == 1;
    switch (activityId) {
    case 1: return {"sit01", true, female ? "real_18.mp3" : "real_7.mp3"};
    case 3: return {"sleep_01", true, female ? "real_19.mp3" : "real_8.mp3"};
    case 4: return {"jumpwash", true, ""};
    case 6: return {"flower", false, ""};
    case 7: return {"clean", false, ""};
    // IDs without a case, such as 2 and 5, fall back to a silent, unattached "stand".
    default: return {"stand", false, ""};
    }
}

std::string CharacterAI::getMotionWithPOSE(const std::string& pose, int gender)
{
    struct Pose {
        const char* name;
        const char* motion;
        const char* female;
        const char* male;
    };
    static const Pose poses[] = {
        {"pose_stand", "pose_stand", "", "real_1.mp3"},
        {"pose_suprise", "suprise", "real_20.mp3", "real_9.mp3"},
        {"pose_tired", "tired", "real_16.mp3", "real_5.mp3"},
        {"pose_laugh", "laugh", "real_22.mp3", "real_11.mp3"},
        {"pose_mengmengda", "mengda", "real_15.mp3", "real_4.mp3"},
        {"pose_cry", "cry", "real_21.mp3", "real_10.mp3"},
    };
    for (const Pose& entry : poses) {
        if (pose != entry.name) continue;
        // The lookup itself plays the sound, so call it once per pose shown: "pose_mengmengda"
        // with gender 1 plays real_15.mp3 and returns "mengda". An unknown pose gives "stand"
        // without a sound.
        playSound(gender == 1 ? entry.female : entry.male);
        return entry.motion;
    }
    return "stand";
}
