// Runs the built game as a child process and collects what it printed and how it ended.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

namespace e2e {

struct GameRun {
    int status = -1; // the exit code; -1 when the game did not exit normally
    std::string out;
    std::string err;
};

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// `prefix` goes before the game's path (an `env …` or `setpriv …` wrapper), `arguments` after it;
// both are shell words the caller has quoted. The output lands in `work`.
inline GameRun runGame(const std::filesystem::path& work, const std::string& arguments, const std::string& prefix = "")
{
    const std::filesystem::path out = work / "game.out", err = work / "game.err";
    std::string command = prefix + " '" LUMICOT_BINARY_DIR "/bin/lumicot-game' " + arguments + " > '" +
                          out.string() + "' 2> '" + err.string() + "' < /dev/null";
    int raw = std::system(command.c_str());
    GameRun run;
    run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readFile(out);
    run.err = readFile(err);
    return run;
}

} // namespace e2e
