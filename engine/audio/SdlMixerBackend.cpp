// SDL2_mixer output; pitch is not supported by the mixer and is ignored (callers pass 1.0).
#include "engine/audio/SdlMixerBackend.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Plays one music stream and up to this many effects at once through SDL2_mixer. The constructor
// opens the device, and the other calls do nothing if that failed. Effects are loaded once per
// path, and two tables, channel to id and id to channel, keep an old id from stopping a newer
// sound.
constexpr int kChannels = 32;
}

SdlMixerBackend::SdlMixerBackend()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: no audio subsystem (%s); sound is off", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log("audio: cannot open the audio device (%s); sound is off", Mix_GetError());
        Mix_Quit();
        // Undoes the earlier steps, since the destructor returns at once when the device is not
        // open.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    // 0 marks a channel without an owner, which works because ids start at 1.
    channelOwners_.assign(kChannels, 0);
    open_ = true;
}

SdlMixerBackend::~SdlMixerBackend()
{
    if (!open_) return;
    // Playback halts before the sounds are freed, and they are freed while the mixer is still
    // open.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_) {
        if (chunk) Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlMixerBackend::playMusic(const std::string& path, bool loop)
{
    if (!open_ || path.empty()) return;
    // The same path reuses the loaded music and starts it again from the beginning.
    if (!music_ || musicPath_ != path) {
        if (music_) {
            Mix_HaltMusic();
            Mix_FreeMusic(music_);
        }
        music_ = Mix_LoadMUS(path.c_str());
        // A failed load clears the path as well, so the next call tries again.
        musicPath_ = music_ ? path : std::string();
        if (!music_) {
            log("audio: cannot load music %s (%s)", path.c_str(), Mix_GetError());
            return;
        }
    }
    // For music 1 means played once, while for effects below the number counts extra repeats, so
    // once is 0.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        log("audio: cannot play music %s (%s)", path.c_str(), Mix_GetError());
    }
}

void SdlMixerBackend::stopMusic()
{
    if (open_) Mix_HaltMusic();
}

Mix_Chunk* SdlMixerBackend::chunkFor(const std::string& path)
{
    auto it = chunks_.find(path);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        log("audio: cannot load effect %s (%s)", path.c_str(), Mix_GetError());
        return nullptr; // not cached: the file may appear later (a download)
    }
    chunks_[path] = chunk;
    return chunk;
}

unsigned SdlMixerBackend::playEffect(const std::string& path, bool loop, float, float pan,
                                     float gain)
{
    if (!open_ || path.empty()) return 0;
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) return 0;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(channelOwners_.size())) {
        return 0; // every channel busy
    }
    // Gain 0.5 gives 64 of 128.
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    float clampedPan = std::clamp(pan, -1.0f, 1.0f);
    // Pan −1 gives right 0 and left 255, pan 0 gives 128 and 127, pan 1 gives 255 and 0.
    Uint8 right = static_cast<Uint8>(std::lround(127.5f * (1.0f + clampedPan)));
    Mix_SetPanning(channel, static_cast<Uint8>(255 - right), right);

    unsigned id = nextId_++;
    // The mixer picked a free channel, so its former effect has ended and that id can be
    // forgotten.
    if (unsigned previous = channelOwners_[channel]) effectChannels_.erase(previous);
    channelOwners_[channel] = id;
    effectChannels_[id] = channel;
    return id;
}

void SdlMixerBackend::stopEffect(unsigned id)
{
    auto it = effectChannels_.find(id);
    if (!open_ || it == effectChannels_.end()) return;
    int channel = it->second;
    effectChannels_.erase(it);
    if (channelOwners_[channel] == id) {
        Mix_HaltChannel(channel);
        channelOwners_[channel] = 0;
    }
}

void SdlMixerBackend::stopAll()
{
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    effectChannels_.clear();
    std::fill(channelOwners_.begin(), channelOwners_.end(), 0u);
}

} // namespace engine
