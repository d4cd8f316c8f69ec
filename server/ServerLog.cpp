// One line per event.
#include "server/ServerLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace server {

namespace {

// Writes log lines one at a time under a single mutex, to the installed sink or else to standard
// error behind a UTC time stamp.
std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}

std::function<void(const std::string&)>& logSink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}

} // namespace

void logLine(const std::string& line)
{
    std::lock_guard lock(logMutex());
    if (logSink()) {
        // Runs with the mutex held, so a sink must not call logLine() or setLogSink() itself.
        logSink()(line);
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
}

void setLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard lock(logMutex());
    logSink() = std::move(sink);
}

} // namespace server
