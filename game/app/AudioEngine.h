// The game's sound switches and the few sounds the shell itself plays.
#pragma once

#include <string>

// Both switches are read from the settings store when the instance is made and written back on
// every change. Effects go through the engine's AudioPlayer.
class AudioEngine {
public:
    static AudioEngine* getInstance();
    static void destroyInstance();

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setBackgroundEnabled(bool enabled);
    bool isBackgroundEnabled() const { return backgroundEnabled_; }

    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    // Plays only while effects are enabled; returns the effect id, 0 when nothing played.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);

    void playRoomEnterEffect();
    // At most one walk loop and one shine loop play at a time.
    void playWalkEffect();
    void stopWalkEffect();
    void playShineEffect();
    void stopShineEffect();
    unsigned getWalkEffectId() const { return walkEffectId_; }
    unsigned getShineEffectId() const { return shineEffectId_; }

    // Hooks of the home scene and the settings; no music is assigned to them.
    void playSelfRoomBackgroundMusic() {}
    void playFriendRoomBackgroundMusic() {}
    void playHitEffect() {}

private:
    AudioEngine();
    // The loop whose id `id` holds: the one playing is stopped before `file` starts in its place.
    void restartLoop(unsigned& id, const std::string& file);
    static void stopLoop(unsigned& id);

    bool enabled_ = true;
    bool backgroundEnabled_ = false;
    unsigned walkEffectId_ = 0;
    unsigned shineEffectId_ = 0;
};
