// The desktop game's command line: the engine's run options and the game's own switches.
#pragma once

#include "engine/platform/Application.h"

#include <cstdint>
#include <optional>
#include <string>

namespace host {

struct CommandLine {
    engine::RunOptions run;
    // Play without an account: no login and no session on the game port.
    bool visitor = false;
    // Seeds the game's random source (faces thrown, avatar behaviour) so that runs repeat.
    std::optional<uint32_t> seed;
    // Print the usage and stop.
    bool help = false;

    // Every argument must be an option of the usage; false with a message on an unknown option,
    // a stray argument or a missing or malformed value.
    static bool parse(int argc, char** argv, CommandLine& line, std::string* error);
    static const char* usage();
};

} // namespace host
