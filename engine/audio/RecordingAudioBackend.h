// A silent backend that records every call, for tests and headless runs.
#pragma once

#include "engine/audio/AudioBackend.h"

#include <map>
#include <vector>

namespace engine {

// One-shot effects count as finished as soon as they start; looping effects and the music stay
// playing until stopped, so tests can ask what is audible now.
class RecordingAudioBackend : public AudioBackend {
public:
    enum class Call { PlayMusic, StopMusic, PlayEffect, StopEffect, StopAll };

    struct Record {
        Call call;
        std::string path; // PlayMusic, PlayEffect
        bool loop = false;
        unsigned id = 0;  // PlayEffect (the id handed out), StopEffect (the id asked for)
    };

    struct PlayingEffect {
        std::string path;
        bool loop;
    };

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan,
                        float gain) override;
    void stopEffect(unsigned id) override;
    void stopAll() override;

    const std::vector<Record>& records() const { return records_; }
    void clearRecords() { records_.clear(); }
    // Looping effects currently playing, by id.
    const std::map<unsigned, PlayingEffect>& playingEffects() const { return playing_; }
    // The music playing now, "" when none.
    const std::string& playingMusic() const { return music_; }
    // How many effects were started whose path ends with `name`.
    size_t countEffectsPlayed(const std::string& name) const;

private:
    std::vector<Record> records_;
    std::map<unsigned, PlayingEffect> playing_;
    std::string music_;
    unsigned nextId_ = 1;
};

} // namespace engine
