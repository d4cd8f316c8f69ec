// A silent backend that records every call, for tests and headless runs.
#pragma once

#include "engine/audio/AudioBackend.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace engine {

// One-shot effects count as finished as soon as they start; looping effects and the music stay
// playing until stopped, so tests can ask what is audible now.
//
// With a log file (--audio-log) every call is also written there as it happens, one line each,
// flushed at once so that a test reads it after the run (or while it runs):
//   music PATH | music-once PATH | stop-music | effect PATH | effect-loop PATH | stop-effect N | stop-all
// PATH is the resolved path the player hands over; N is the effect's id, which is its place among
// the run's effect lines (from 1).
class RecordingAudioBackend : public AudioBackend {
public:
    RecordingAudioBackend() = default;
    ~RecordingAudioBackend() override;
    RecordingAudioBackend(const RecordingAudioBackend&) = delete;
    RecordingAudioBackend& operator=(const RecordingAudioBackend&) = delete;

    // Empties `path` (creating it) and writes every later call to it; false with the reason
    // when it cannot be opened for writing.
    bool logTo(const std::string& path, std::string* reason);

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
    void writeLine(const char* what, const std::string& detail);

    std::FILE* log_ = nullptr;
    std::vector<Record> records_;
    std::map<unsigned, PlayingEffect> playing_;
    std::string music_;
    unsigned nextId_ = 1;
};

} // namespace engine
