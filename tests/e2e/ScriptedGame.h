// The built game run in the background with a script, while the test watches its log and
// answers the script's `await` lines by creating files when the log shows what they wait for.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

// When the log holds `marker` at least `count` times, the file `file` is created. The log is
// the game's own unless `source` names another (a server's, say).
struct LogSignal {
    std::string marker;
    int count = 1;
    std::filesystem::path file;
    std::filesystem::path source = {};
};

struct ScriptedRun {
    int status = -1; // the exit code; -1 when the game did not end by itself in time
    std::string log; // standard output and error together
};

inline int occurrences(const std::string& text, const std::string& marker)
{
    int found = 0;
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + marker.size())) ++found;
    return found;
}

inline std::string readLog(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `program` (lumicot-game by default) with `arguments` and `environment` (NAME=value
// entries put before this process's) until it exits or `limit` passes, giving each signal once
// its marker shows.
inline ScriptedRun runScripted(const std::filesystem::path& work, const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment, const std::vector<LogSignal>& signals,
                               std::chrono::seconds limit = std::chrono::seconds(120),
                               const std::string& program = std::string(LUMICOT_BINARY_DIR) + "/bin/lumicot-game")
{
    const std::filesystem::path logFile = work / "game.log";
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (auto& argument : argv) args.push_back(argument.data());
    args.push_back(nullptr);
    std::vector<std::string> env = environment;
    for (char** entry = environ; *entry; ++entry) env.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // A signal file left by an earlier run in the same folder would let its `await` pass at once.
    for (const auto& signal : signals) {
        std::error_code ignored;
        std::filesystem::remove(signal.file, ignored);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ScriptedRun run;
    if (spawned != 0) return run;

    std::vector<bool> given(signals.size(), false);
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    bool ended = false;
    while (std::chrono::steady_clock::now() < until) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        const std::string log = readLog(logFile);
        for (size_t i = 0; i < signals.size(); ++i) {
            if (given[i]) continue;
            const std::string watched = signals[i].source.empty() ? log : readLog(signals[i].source);
            if (occurrences(watched, signals[i].marker) < signals[i].count) continue;
            std::ofstream(signals[i].file) << "go\n";
            given[i] = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    run.status = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.log = readLog(logFile);
    return run;
}

} // namespace e2e
