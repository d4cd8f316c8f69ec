// Log lines go to standard error unless a sink is installed.
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {
// Formats a line and hands it to the sink or standard error under one mutex, so lines from several
// threads do not mix. The sink runs with the mutex held and must not log or replace itself.
std::mutex logMutex;
std::function<void(const std::string&)> logSink;
} // namespace

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // Measures on a copy, because reading the arguments uses up the list.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        std::vsnprintf(line.data(), line.size() + 1, format, args);
    }
    va_end(args);

    std::lock_guard<std::mutex> lock(logMutex);
    if (logSink) {
        logSink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void setLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard<std::mutex> lock(logMutex);
    logSink = std::move(sink);
}

} // namespace engine
