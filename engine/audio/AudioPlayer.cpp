// Name resolution in front of the audio backend.
#include "engine/audio/AudioPlayer.h"

#include "engine/audio/SdlMixerBackend.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

// Turns file names into full paths and passes sound calls to one backend, which the player owns
// and creates on first use if none was installed. Play calls resolve the name first, so a missing
// file is logged and never reaches the backend.
AudioPlayer* AudioPlayer::getInstance()
{
    static AudioPlayer instance;
    return &instance;
}

void AudioPlayer::setBackend(std::unique_ptr<AudioBackend> backend)
{
    // The previous backend is destroyed here, and effect ids it gave out mean nothing to the new
    // one.
    backend_ = std::move(backend);
}

AudioBackend& AudioPlayer::backend()
{
    if (!backend_) {
        backend_ = std::make_unique<SdlMixerBackend>();
    }
    return *backend_;
}

std::string AudioPlayer::resolve(const std::string& file, const char* what) const
{
    if (file.empty()) return {};
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        log("audio: %s file not found: %s", what, file.c_str());
    }
    return path;
}

void AudioPlayer::playBackgroundMusic(const std::string& file, bool loop)
{
    std::string path = resolve(file, "music");
    if (!path.empty()) backend().playMusic(path, loop);
}

void AudioPlayer::stopBackgroundMusic()
{
    backend().stopMusic();
}

unsigned AudioPlayer::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                 float gain)
{
    std::string path = resolve(file, "effect");
    return path.empty() ? 0u : backend().playEffect(path, loop, pitch, pan, gain);
}

void AudioPlayer::stopEffect(unsigned id)
{
    // Id 0 returns early, so it never causes a backend to be created.
    if (id != 0) backend().stopEffect(id);
}

void AudioPlayer::stopAll()
{
    backend().stopAll();
}

} // namespace engine
