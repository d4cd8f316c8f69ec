// The engine log: free-form printf-style lines on standard error, no levels.
#pragma once

#include <functional>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests capture the log by installing a sink; nullptr restores standard error.
void setLogSink(std::function<void(const std::string&)> sink);

} // namespace engine
