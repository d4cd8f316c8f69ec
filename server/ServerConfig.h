// The server's settings: defaults, an optional "key = value" file and command-line flags.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ServerConfig {
    std::string bindAddress = "127.0.0.1";
    int gamePort = 8701;
    int httpPort = 8700;
    std::string dataDir;                    // empty: server-data in the build directory
    std::string contentDir;                 // the content root; its served/ part is served
    std::string baseUrl;                    // address of the HTTP side as clients reach it
    std::array<std::string, 4> avatarHosts; // avatar service hosts 1 to 4
    int hasTail = 0;
    int updateCode = 0;
    std::string updateText;
    std::string updateUrl;
    std::string updateStatus;
    int noticeFlag = 0;
    std::string noticeText;
    int sessionHours = 24 * 7;
    int idleSeconds = 120;    // a game connection without any envelope this long is closed
    int64_t uploadMaxBytes = 2 * 1024 * 1024;
    int startPoints = 200;
    int taskReward = 10;
    int signReward = 10;
    int lotteryWinPercent = 50;
    int dayOffsetHours = 8;   // check-ins and tasks reset at midnight of this time zone
    std::string demoPassword; // empty: generated at first start and written to the data dir
    int threads = 0;          // HTTP worker threads beside the one game thread; 0: one per processor, at least 8
    int httpReadSeconds = 5;  // from a request's first byte to its last
    int httpKeepAliveSeconds = 60;
    int httpConnectionsPerAddress = 32;
    int gamePendingBytes = 256 * 1024; // replies waiting for a game client to read them
    int gameStalledSeconds = 10;       // a game connection whose replies stay at that cap this long is closed
    int uploadsPerMinute = 10;         // per account; 0 for no limit
    int notesPerMinute = 5;            // per writer and board; 0 for no limit
    int notesPerDay = 50;
    int loginFailures = 3;             // wrong passwords of one account before a verification code is asked
    int loginFailureMinutes = 10;
    std::string fixedVerifyCode;       // tests only: every code picture shows this; empty draws random codes
    int cheapHashing = 0;              // tests only: 1 hashes passwords at the lowest cost, so a server starts at once
    // Posts: a text holding one of these words (comma-separated) is refused with -211; the
    // accounts listed (comma-separated numbers) have no social page opened and get -5000. The
    // defaults make both answers reachable on a seeded database (10005 is a demo account).
    std::string postRefusedWords = "违禁词,赌博,诈骗";
    std::string postClosedAccounts = "10005";

    // Fills what the settings left empty from what they set.
    void complete();
    // Once the HTTP port is bound (port 0 picks one), addresses derived from it follow it.
    void rebase(int boundHttpPort);
    void set(const std::string& key, const std::string& value);

private:
    bool _derivedBaseUrl = false;
    std::array<bool, 4> _derivedAvatarHost{};
};

// Flags are --key=value or --key value; --config FILE reads a file first, in the order given.
// Raises ConfigError on an unknown key, a malformed value or an unreadable file.
// The items of a comma-separated setting, blanks around each trimmed, empty ones dropped.
std::vector<std::string> splitList(const std::string& list);

ServerConfig parseServerConfig(const std::vector<std::string>& args);
void readConfigFile(ServerConfig& config, const std::string& path);
std::string configUsage();

} // namespace server
