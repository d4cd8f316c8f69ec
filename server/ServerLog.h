// One line per event on standard error, or wherever a test sends it.
#pragma once

#include <functional>
#include <string>

namespace server {

void logLine(const std::string& line);
// Replaces the sink; an empty function restores standard error.
void setLogSink(std::function<void(const std::string&)> sink);

} // namespace server
