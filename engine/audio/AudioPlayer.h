// The sound facade the game calls: resolves file names and forwards to the installed backend.
#pragma once

#include "engine/audio/AudioBackend.h"

#include <memory>
#include <string>

namespace engine {

// File names are resolved through FileUtils' search paths. An empty name or a file that cannot
// be found plays nothing and yields effect id 0.
class AudioPlayer {
public:
    static AudioPlayer* getInstance();

    // Installs the output; tests and headless runs install a RecordingAudioBackend. Without
    // one, the first call opens SDL2_mixer.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend();

    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    void stopEffect(unsigned id);
    void stopAll();

private:
    AudioPlayer() = default;
    std::string resolve(const std::string& file, const char* what) const;

    std::unique_ptr<AudioBackend> backend_;
};

} // namespace engine
