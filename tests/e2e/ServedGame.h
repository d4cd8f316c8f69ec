// The built game run headless against a development server process: a demo player's saved
// session, and marker files created when the game's log shows a line, for scripts to `await`.
#pragma once

#include "tests/support/ServerProcess.h"

#include <httplib.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

inline std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline size_t occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

// When the log holds `line` for the `nth` time, the file `marker` appears. The log is the
// game's, or the file `log` when one is named (the server's, say).
struct LogCue {
    std::string line;
    size_t nth;
    std::string marker;
    fs::path log = {};
};

struct ServedRun {
    int status = -1;
    std::string log;
};

// A display name as the host keeps it in its session file: one line, its breaks escaped.
inline std::string escapedName(const std::string& name)
{
    std::string out;
    for (char c : name) out += c == '\\' ? std::string("\\\\") : c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return out;
}

// Logs a demo account in over the server's HTTP route and leaves the session where the desktop
// host keeps it, so the login screen's play button resumes it as a returning player's would.
inline bool saveDemoSession(const lumicot::test::ServerProcess& server, int64_t account, const fs::path& dataDir)
{
    httplib::Client client("127.0.0.1", server.httpPort());
    // The password check takes its time, and longer on a machine busy with other builds.
    client.set_connection_timeout(10);
    client.set_read_timeout(60);
    httplib::Params form{{"account", std::to_string(account)},
                         {"password", lumicot::test::ServerProcess::kDemoPassword}};
    httplib::Result result = client.Post("/account/login", form);
    if (!result || result->status != 200) {
        std::fprintf(stderr, "login over HTTP: %s\n",
                     result ? ("status " + std::to_string(result->status)).c_str() : httplib::to_string(result.error()).c_str());
        return false;
    }
    rapidjson::Document json;
    json.Parse(result->body.c_str());
    if (json.HasParseError() || !json.IsObject() || !json.HasMember("token") || !json.HasMember("expires")) return false;
    fs::create_directories(dataDir);
    std::ofstream out(dataDir / "session.token");
    out << json["token"].GetString() << "\n"
        << account << "\n"
        << escapedName(json.HasMember("name") ? json["name"].GetString() : "") << "\n"
        << json["expires"].GetInt64() << "\n";
    out.close();
    fs::permissions(dataDir / "session.token", fs::perms::owner_read | fs::perms::owner_write);
    return bool(out);
}

// Runs `lumicot-game --headless` on `script` against `server`, with `dataDir` as its writable
// directory and the screenshots in `work`/shots; each cue's marker is created (under `work`) as
// soon as its log line has appeared often enough. A run that outlives `limit` is ended.
// `options` go on the game's command line after the others (`--audio-log FILE`, say).
inline ServedRun runServedGame(const fs::path& work, const lumicot::test::ServerProcess& server,
                               const fs::path& dataDir, const std::string& script, const std::vector<LogCue>& cues,
                               std::chrono::seconds limit = std::chrono::seconds(240),
                               const std::vector<std::string>& options = {})
{
    {
        std::ofstream out(work / "script.txt");
        out << script;
    }
    const fs::path logFile = work / "game.log";
    std::vector<std::string> arguments = {std::string(LUMICOT_BINARY_DIR) + "/bin/lumicot-game", "--headless",
                                          "--script", (work / "script.txt").string(),
                                          "--shots", (work / "shots").string(),
                                          "--data-dir", dataDir.string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = {"LUMICOT_SERVER=" + server.httpBase(), "SDL_VIDEODRIVER=offscreen",
                                            "SDL_AUDIODRIVER=dummy"};
    for (char** entry = environ; *entry; ++entry) {
        const std::string name(*entry);
        if (name.rfind("LUMICOT_SERVER=", 0) != 0) environment.push_back(name);
    }
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // A marker left by an earlier run in the same folder would let its `await` pass at once.
    for (const auto& cue : cues) {
        std::error_code ignored;
        fs::remove(work / cue.marker, ignored);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Scripts name their markers relative to the run's folder.
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ServedRun run;
    if (spawned != 0) return run;

    std::vector<bool> made(cues.size(), false);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        const std::string log = readAll(logFile);
        for (size_t i = 0; i < cues.size(); ++i) {
            if (made[i]) continue;
            if (occurrences(cues[i].log.empty() ? log : readAll(cues[i].log), cues[i].line) < cues[i].nth) continue;
            std::ofstream(work / cues[i].marker) << "\n";
            made[i] = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.log = readAll(logFile);
    return run;
}

// One whole number from the server's database (after the server has stopped), −1 on error.
inline int64_t queryNumber(const fs::path& database, const std::string& sql)
{
    sqlite3* db = nullptr;
    int64_t value = -1;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            value = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

inline std::string queryText(const fs::path& database, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            if (const unsigned char* text = sqlite3_column_text(statement, 0)) value = reinterpret_cast<const char*>(text);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

} // namespace e2e
