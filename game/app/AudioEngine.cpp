// Sound switches kept in the settings store, walk and shine loops kept by id.
#include "game/app/AudioEngine.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/platform/UserDefault.h"
#include "game/app/ButtonSound.h"
#include "game/app/SettingsKeys.h"
#include "game/app/SharedTexts.h"

#include <memory>

namespace {

// No sound file is assigned to the shine loop: it starts with an empty name and so stays silent.
constexpr const char* kShineEffectFile = "";

// Owns the single instance. After destroyInstance empties the slot, the next getInstance builds a
// new engine that reads both switches from the settings again.
std::unique_ptr<AudioEngine>& instanceSlot()
{
    static std::unique_ptr<AudioEngine> instance;
    return instance;
}

} // namespace

AudioEngine* AudioEngine::getInstance()
{
    auto& instance = instanceSlot();
    if (!instance) instance.reset(new AudioEngine());
    return instance.get();
}

void AudioEngine::destroyInstance()
{
    instanceSlot().reset();
}

AudioEngine::AudioEngine()
{
    auto* settings = engine::UserDefault::getInstance();
    // With nothing stored yet, effects start switched on and background music switched off.
    enabled_ = settings->getBoolForKey(AUDIO_ENABLED_CONFIG, true);
    backgroundEnabled_ = settings->getBoolForKey(AUDIO_BACKGROUND_ENABLED, false);
}

void AudioEngine::setEnabled(bool enabled)
{
    engine::UserDefault::getInstance()->setBoolForKey(AUDIO_ENABLED_CONFIG, enabled);
    enabled_ = enabled;
    // The switch only keeps new effects from starting, so a walk loop already playing has to be
    // stopped here.
    if (!enabled) stopWalkEffect();
    // Buttons check their own shared switch at each click, so those already built follow the
    // change too.
    ButtonSound::setSilent(!enabled);
}

void AudioEngine::setBackgroundEnabled(bool enabled)
{
    engine::UserDefault::getInstance()->setBoolForKey(AUDIO_BACKGROUND_ENABLED, enabled);
    backgroundEnabled_ = enabled;
    if (!enabled) stopBackgroundMusic();
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop)
{
    // A request made while music is off is dropped, not remembered: switching music on later does
    // not start it.
    if (backgroundEnabled_) engine::AudioPlayer::getInstance()->playBackgroundMusic(file, loop);
}

void AudioEngine::stopBackgroundMusic()
{
    engine::AudioPlayer::getInstance()->stopBackgroundMusic();
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                 float gain)
{
    if (!enabled_) return 0;
    return engine::AudioPlayer::getInstance()->playEffect(file, loop, pitch, pan, gain);
}

void AudioEngine::playRoomEnterEffect()
{
    playEffect(kSoundRoomEnter, false, 1.0f, 0.0f, 1.0f);
}

void AudioEngine::restartLoop(unsigned& id, const std::string& file)
{
    if (!enabled_) return;
    // The id is the only handle on the playing loop, so it is stopped before being overwritten.
    // With id 7 playing, 7 is stopped, id becomes 0, and then takes whatever playEffect returns.
    stopLoop(id);
    id = playEffect(file, true, 1.0f, 0.0f, 1.0f);
}

void AudioEngine::stopLoop(unsigned& id)
{
    if (id >= 1) {
        engine::AudioPlayer::getInstance()->stopEffect(id);
        // Zero means no loop, which makes a second stop do nothing.
        id = 0;
    }
}

void AudioEngine::playWalkEffect() { restartLoop(walkEffectId_, kSoundWalk); }

void AudioEngine::stopWalkEffect() { stopLoop(walkEffectId_); }

void AudioEngine::playShineEffect() { restartLoop(shineEffectId_, kShineEffectFile); }

void AudioEngine::stopShineEffect() { stopLoop(shineEffectId_); }
