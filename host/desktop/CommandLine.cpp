// Parsing of lumicot-game's arguments and its usage text.
#include "host/desktop/CommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace host {

// Reads the arguments in two passes: the engine's RunOptions goes first, and the loop here takes
// what that left in run.rest as the game's own switches. The first bad argument ends the parse
// with false and, if `error` is given, a message; `line` may be partly filled by then. On success
// run.rest is left empty.
bool CommandLine::parse(int argc, char** argv, CommandLine& line, std::string* error)
{
    if (!engine::RunOptions::parse(argc, argv, line.run, error)) return false;
    const std::vector<std::string>& rest = line.run.rest;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& arg = rest[i];
        if (arg == "--seed") {
            // Stepping over the value keeps the loop from reading it as an argument. A --seed in
            // last place gets an empty value, which is refused below.
            const std::string value = i + 1 < rest.size() ? rest[++i] : std::string();
            char* end = nullptr;
            // strtoull sets errno on overflow but does not clear it on success, so an old error
            // would be taken for a new one.
            errno = 0;
            const unsigned long long number = std::strtoull(value.c_str(), &end, 10);
            // strtoull alone is too lenient: it wraps "-1" to a huge number and stops at the x of
            // "12x". 4294967296 fits its 64 bits but not the seed's 32.
            if (value.empty() || value[0] == '-' || *end != '\0' || errno != 0 || number > UINT32_MAX) {
                if (error) *error = "--seed needs a whole number from 0 to 4294967295";
                return false;
            }
            line.seed = static_cast<uint32_t>(number);
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on, so a bad argument after --help still fails.
            line.help = true;
        } else if (arg == "--visitor") {
            line.visitor = true;
        } else {
            // A mistyped option silently ignored would start a different game than asked for.
            if (error) *error = (arg.size() > 1 && arg[0] == '-' ? "unknown option '" : "unexpected argument '") + arg + "'";
            return false;
        }
    }
    line.run.rest.clear();
    return true;
}

const char* CommandLine::usage()
{
    // A string literal, valid for the whole run and not to be freed.
    return "usage: lumicot-game [options]\n"
           "\n"
           "  --headless       no window: SDL's offscreen video driver and no sound\n"
           "  --script FILE    run the commands of FILE (docs/formats/script.md), every frame\n"
           "                   stepped by exactly 1/60 s, then stop\n"
           "  --shots DIR      where the script's shots go (default: the current directory)\n"
           "  --data-dir DIR   where the game keeps its files (default: the user data directory)\n"
           "  --frames N       without a script: stop after N frames\n"
           "  --seconds S      without a script: stop after S seconds of game time\n"
           "  --fixed-dt       step every frame by exactly 1/60 s instead of the time it took\n"
           "  --audio-log FILE write what is played to FILE, one line each, and play it silently\n"
           "  --visitor        play without an account: no login, no game server session\n"
           "  --seed N         fix the game's random source (thrown faces, avatar moves)\n"
           "  --help           print this text and stop\n";
}

} // namespace host
