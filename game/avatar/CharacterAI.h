// Idle behaviour of the one driven avatar: a random motion or walk every 8 seconds.
#pragma once

#include "engine/base/Ref.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

class Character;

class CharacterAI : public engine::Ref {
public:
    static constexpr float kInterval = 8;

    static CharacterAI* getInstance();
    static bool hasInstance();
    static void destroyInstance();

    // Drives `avatar` (not retained: an avatar's destruction removes it) and starts the timer.
    void addCharacter(Character* avatar);
    void removeCharacter();
    // The driven avatar is going: stop without touching it.
    void forgetCharacter(Character* avatar);
    Character* getCharacter() const { return avatar_; }
    void startAction();
    // Cancels the timer and plays "stand" on the driven avatar.
    void stopAction();
    bool isAIRunning() const { return running_; }
    void setWalkStart(std::function<void()> callback) { walkStart_ = std::move(callback); }
    void randomAction(float delay);

    const std::vector<std::string>& getActionList() const { return actions_; }
    const std::vector<std::string>& getSoundList() const { return sounds_; }

    // The one random source of the avatars' behaviour (idle picks and idle walk targets):
    // seeded from the clock unless a test fixes the seed.
    static std::mt19937& random();
    static void setRandomSeed(uint32_t seed);

    struct ActionInfo {
        std::string motion;
        bool attached = false;
        std::string sound; // "" for none
    };
    static ActionInfo getActionInfoWithID(int activityId, int gender);
    // The motion a pose plays; its sound (if any) is played once.
    static std::string getMotionWithPOSE(const std::string& pose, int gender);

private:
    CharacterAI();
    void fillSounds(int gender);

    Character* avatar_ = nullptr;
    std::vector<std::string> actions_;
    std::vector<std::string> sounds_;
    std::function<void()> walkStart_;
    bool running_ = false;
};
