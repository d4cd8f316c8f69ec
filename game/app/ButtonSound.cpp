// The shared silence switch of the buttons.
#include "game/app/ButtonSound.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/platform/UserDefault.h"
#include "game/app/SettingsKeys.h"

namespace {
// One flag shared by all buttons decides whether playClick reaches the audio player. It is set
// directly through setSilent or derived from the stored audio setting, where a missing entry means
// sound is on.
bool silent = false;
}

void ButtonSound::setSilent(bool value)
{
    silent = value;
}

bool ButtonSound::isSilent()
{
    return silent;
}

void ButtonSound::resetFromSettings()
{
    silent = !engine::UserDefault::getInstance()->getBoolForKey(AUDIO_ENABLED_CONFIG, true);
}

unsigned ButtonSound::playClick(const std::string& file)
{
    if (silent || file.empty()) return 0;
    return engine::AudioPlayer::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}
