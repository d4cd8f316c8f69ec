// The one interface every sound output implements.
#pragma once

#include <string>

namespace engine {

// Paths reach a backend already resolved. Effect ids are unique for the life of the backend and
// start at 1; 0 means "nothing played". No call throws.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual void playMusic(const std::string& path, bool loop) = 0;
    // Stops the music but keeps it loaded for the next play.
    virtual void stopMusic() = 0;
    virtual unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                                float gain) = 0;
    // Stopping an id that has finished, was stopped or never existed does nothing.
    virtual void stopEffect(unsigned id) = 0;
    // Stops the music and every effect.
    virtual void stopAll() = 0;
};

} // namespace engine
