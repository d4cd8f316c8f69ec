// Sound through SDL2_mixer: one music stream and effects on mixing channels.
#pragma once

#include "engine/audio/AudioBackend.h"

#include <map>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

// Decoded effects stay cached by path. When the audio device cannot be opened every call is a
// silent no-op that returns 0.
class SdlMixerBackend : public AudioBackend {
public:
    SdlMixerBackend();
    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    bool isOpen() const { return open_; }

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void stopAll() override;

private:
    Mix_Chunk* chunkFor(const std::string& path);

    bool open_ = false;
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    std::map<std::string, Mix_Chunk*> chunks_;
    // Which effect id each channel plays now; a channel reused by a newer effect no longer
    // answers to the old id.
    std::vector<unsigned> channelOwners_;
    std::map<unsigned, int> effectChannels_;
    unsigned nextId_ = 1;
};

} // namespace engine
