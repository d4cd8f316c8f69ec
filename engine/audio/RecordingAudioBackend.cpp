// Records calls and keeps the set of sounds that would be audible.
#include "engine/audio/RecordingAudioBackend.h"

namespace engine {

void RecordingAudioBackend::playMusic(const std::string& path, bool loop)
{
    records_.push_back({Call::PlayMusic, path, loop, 0});
    music_ = path;
}

void RecordingAudioBackend::stopMusic()
{
    records_.push_back({Call::StopMusic, {}, false, 0});
    music_.clear();
}

unsigned RecordingAudioBackend::playEffect(const std::string& path, bool loop, float, float, float)
{
    if (path.empty()) {
        return 0;
    }
    unsigned id = nextId_++;
    records_.push_back({Call::PlayEffect, path, loop, id});
    if (loop) {
        playing_[id] = {path, loop};
    }
    return id;
}

void RecordingAudioBackend::stopEffect(unsigned id)
{
    records_.push_back({Call::StopEffect, {}, false, id});
    playing_.erase(id);
}

void RecordingAudioBackend::stopAll()
{
    records_.push_back({Call::StopAll, {}, false, 0});
    playing_.clear();
    music_.clear();
}

size_t RecordingAudioBackend::countEffectsPlayed(const std::string& name) const
{
    size_t count = 0;
    for (const auto& record : records_) {
        if (record.call == Call::PlayEffect && record.path.size() >= name.size() &&
            record.path.compare(record.path.size() - name.size(), name.size(), name) == 0) {
            ++count;
        }
    }
    return count;
}

} // namespace engine
