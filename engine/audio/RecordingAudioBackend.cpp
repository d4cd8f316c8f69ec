// Records calls and keeps the set of sounds that would be audible.
#include "engine/audio/RecordingAudioBackend.h"

#include <cerrno>
#include <cstring>

namespace engine {

// Stands in for a real sound output by noting each call in a list, tracking what would still be
// heard, and optionally writing a line to a log file. Play and stop calls update all of these
// together, so tests can query either the history or the present state. The log file is owned here
// and closed on destruction.
RecordingAudioBackend::~RecordingAudioBackend()
{
    if (log_) std::fclose(log_);
}

bool RecordingAudioBackend::logTo(const std::string& path, std::string* reason)
{
    std::FILE* file = std::fopen(path.c_str(), "we"); // not inherited by the programs the host starts
    if (!file) {
        if (reason) *reason = std::strerror(errno);
        return false;
    }
    // The old log is closed only once the new one is open, so a failed call leaves the earlier log
    // in use.
    if (log_) std::fclose(log_);
    log_ = file;
    return true;
}

void RecordingAudioBackend::writeLine(const char* what, const std::string& detail)
{
    if (!log_) return;
    std::fputs(what, log_);
    if (!detail.empty()) std::fprintf(log_, " %s", detail.c_str());
    std::fputc('\n', log_);
    // A run that is killed or crashes still leaves every line written so far.
    std::fflush(log_);
}

void RecordingAudioBackend::playMusic(const std::string& path, bool loop)
{
    records_.push_back({Call::PlayMusic, path, loop, 0});
    music_ = path;
    writeLine(loop ? "music" : "music-once", path);
}

void RecordingAudioBackend::stopMusic()
{
    records_.push_back({Call::StopMusic, {}, false, 0});
    music_.clear();
    writeLine("stop-music", {});
}

unsigned RecordingAudioBackend::playEffect(const std::string& path, bool loop, float, float, float)
{
    // An empty path uses up no id and leaves no record.
    if (path.empty()) {
        return 0;
    }
    unsigned id = nextId_++;
    records_.push_back({Call::PlayEffect, path, loop, id});
    writeLine(loop ? "effect-loop" : "effect", path);
    if (loop) {
        playing_[id] = {path, loop};
    }
    return id;
}

void RecordingAudioBackend::stopEffect(unsigned id)
{
    // Recorded even for an unknown id; only the erase is then without effect.
    records_.push_back({Call::StopEffect, {}, false, id});
    playing_.erase(id);
    writeLine("stop-effect", std::to_string(id));
}

void RecordingAudioBackend::stopAll()
{
    records_.push_back({Call::StopAll, {}, false, 0});
    playing_.clear();
    music_.clear();
    writeLine("stop-all", {});
}

size_t RecordingAudioBackend::countEffectsPlayed(const std::string& name) const
{
    size_t count = 0;
    for (const auto& record : records_) {
        // The size test keeps the subtraction from wrapping. For "/res/sfx/jump.wav" (17) and
        // "jump.wav" (8) the comparison starts at 9.
        if (record.call == Call::PlayEffect && record.path.size() >= name.size() &&
            record.path.compare(record.path.size() - name.size(), name.size(), name) == 0) {
            ++count;
        }
    }
    return count;
}

} // namespace engine
