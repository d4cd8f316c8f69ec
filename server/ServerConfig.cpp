// The server's settings.
#include "server/ServerConfig.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

namespace server {

namespace {

// Turns command-line flags and "key = value" lines into a ServerConfig. Both sources end in
// ServerConfig::set(), which looks the key up in one table of setters, so a new setting needs an
// entry there and nothing in the parsers. Settings apply in the order they are met, a later one
// replacing an earlier one. complete() runs after the last of them, fills what is still empty and
// checks ranges; rebase() runs it again once the HTTP port is known.
int toInt(const std::string& key, const std::string& value)
{
    try {
        size_t used = 0;
        const long long v = std::stoll(value, &used);
        // stoll stops at the first character it cannot use, so "12x" is caught by the used length,
        // and 3000000000 by the 32-bit range.
        if (used != value.size() || v < INT32_MIN || v > INT32_MAX)
            throw std::invalid_argument(value);
        return static_cast<int>(v);
    } catch (const std::exception&) {
        // Also turns stoll's own exceptions, for an empty or oversized value, into an error that
        // names the setting.
        throw ConfigError("setting " + key + " needs a whole number, not '" + value + "'");
    }
}

std::string trim(const std::string& s)
{
    // The carriage return is trimmed too, so a config file with Windows line ends reads the same.
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

using Setter = std::function<void(ServerConfig&, const std::string&, const std::string&)>;

Setter text(std::string ServerConfig::*field)
{
    return [field](ServerConfig& c, const std::string&, const std::string& v) { c.*field = v; };
}

// Passes the key along so that toInt() can name the setting in its error.
Setter number(int ServerConfig::*field)
{
    return [field](ServerConfig& c, const std::string& k, const std::string& v) { c.*field = toInt(k, v); };
}

// The table is built on the first call and shared afterwards. Being a map, it also gives
// configUsage() its keys in sorted order.
const std::map<std::string, Setter>& setters()
{
    static const std::map<std::string, Setter> table = {
        {"bind", text(&ServerConfig::bindAddress)},
        {"game-port", number(&ServerConfig::gamePort)},
        {"http-port", number(&ServerConfig::httpPort)},
        {"data-dir", text(&ServerConfig::dataDir)},
        {"content-dir", text(&ServerConfig::contentDir)},
        {"base-url", text(&ServerConfig::baseUrl)},
        {"avatar-host-1", [](ServerConfig& c, auto&, auto& v) { c.avatarHosts[0] = v; }},
        {"avatar-host-2", [](ServerConfig& c, auto&, auto& v) { c.avatarHosts[1] = v; }},
        {"avatar-host-3", [](ServerConfig& c, auto&, auto& v) { c.avatarHosts[2] = v; }},
        {"avatar-host-4", [](ServerConfig& c, auto&, auto& v) { c.avatarHosts[3] = v; }},
        {"has-tail", number(&ServerConfig::hasTail)},
        {"update-code", number(&ServerConfig::updateCode)},
        {"update-text", text(&ServerConfig::updateText)},
        {"update-url", text(&ServerConfig::updateUrl)},
        {"update-status", text(&ServerConfig::updateStatus)},
        {"notice-flag", number(&ServerConfig::noticeFlag)},
        {"notice-text", text(&ServerConfig::noticeText)},
        {"session-hours", number(&ServerConfig::sessionHours)},
        {"idle-seconds", number(&ServerConfig::idleSeconds)},
        {"upload-max-bytes",
         [](ServerConfig& c, auto& k, auto& v) { c.uploadMaxBytes = toInt(k, v); }},
        {"start-points", number(&ServerConfig::startPoints)},
        {"task-reward", number(&ServerConfig::taskReward)},
        {"sign-reward", number(&ServerConfig::signReward)},
        {"lottery-win-percent", number(&ServerConfig::lotteryWinPercent)},
        {"day-offset-hours", number(&ServerConfig::dayOffsetHours)},
        {"demo-password", text(&ServerConfig::demoPassword)},
        {"threads", number(&ServerConfig::threads)},
        {"http-read-seconds", number(&ServerConfig::httpReadSeconds)},
        {"http-keepalive-seconds", number(&ServerConfig::httpKeepAliveSeconds)},
        {"http-connections-per-address", number(&ServerConfig::httpConnectionsPerAddress)},
        {"game-pending-bytes", number(&ServerConfig::gamePendingBytes)},
        {"game-stalled-seconds", number(&ServerConfig::gameStalledSeconds)},
        {"uploads-per-minute", number(&ServerConfig::uploadsPerMinute)},
        {"notes-per-minute", number(&ServerConfig::notesPerMinute)},
        {"notes-per-day", number(&ServerConfig::notesPerDay)},
        {"login-failures", number(&ServerConfig::loginFailures)},
        {"login-failure-minutes", number(&ServerConfig::loginFailureMinutes)},
        {"fixed-verify-code", text(&ServerConfig::fixedVerifyCode)},
        {"cheap-hashing", number(&ServerConfig::cheapHashing)},
        {"post-refused-words", text(&ServerConfig::postRefusedWords)},
        {"post-closed-accounts", text(&ServerConfig::postClosedAccounts)},
    };
    return table;
}

} // namespace

std::vector<std::string> splitList(const std::string& list)
{
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= list.size()) {
        // Without another comma, find gives npos and min turns it into the end of the list. For
        // "10005, 7" the items end at 5 and 8, and start = 9 then ends the loop.
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string item = trim(list.substr(start, comma - start));
        if (!item.empty())
            items.push_back(item);
        start = comma + 1;
    }
    return items;
}

void ServerConfig::set(const std::string& key, const std::string& value)
{
    const auto it = setters().find(key);
    if (it == setters().end())
        throw ConfigError("unknown setting '" + key + "'");
    it->second(*this, key, value);
}

void ServerConfig::complete()
{
    if (dataDir.empty())
        dataDir = std::string(LUMICOT_BINARY_DIR) + "/server-data";
    if (contentDir.empty())
        contentDir = std::string(LUMICOT_SOURCE_DIR) + "/content";
    // The flag remembers that the address was derived, so a second call derives it anew from the
    // current port, while an address from the settings stays.
    if (baseUrl.empty() || _derivedBaseUrl) {
        baseUrl = "http://" + bindAddress + ":" + std::to_string(httpPort);
        _derivedBaseUrl = true;
    }
    while (!baseUrl.empty() && baseUrl.back() == '/')
        baseUrl.pop_back();
    // Comes after the base address has lost its trailing slashes, so "/avatar" is joined with a
    // single one. Each host has its own flag: setting only the second leaves the other three
    // derived.
    for (size_t i = 0; i < avatarHosts.size(); ++i) {
        auto& host = avatarHosts[i];
        if (host.empty() || _derivedAvatarHost[i]) {
            host = baseUrl + "/avatar";
            _derivedAvatarHost[i] = true;
        }
        while (!host.empty() && host.back() == '/')
            host.pop_back();
    }
    // Port 0 passes, as it asks for a free port.
    if (gamePort < 0 || gamePort > 65535 || httpPort < 0 || httpPort > 65535)
        throw ConfigError("ports lie between 0 and 65535");
    if (idleSeconds < 1)
        throw ConfigError("idle-seconds must be at least 1");
    if (threads < 0)
        threads = 0;
    if (httpReadSeconds < 1 || httpKeepAliveSeconds < 1 || gameStalledSeconds < 1)
        throw ConfigError("http-read-seconds, http-keepalive-seconds and game-stalled-seconds are at least 1");
    if (gamePendingBytes < 16 * 1024)
        throw ConfigError("game-pending-bytes must be at least 16384, room for one reply");
    if (lotteryWinPercent < 0 || lotteryWinPercent > 100)
        throw ConfigError("lottery-win-percent lies between 0 and 100");
    // At most 18 digits are accepted, since any such number fits in a signed 64-bit integer; a
    // sign is refused as well.
    for (const std::string& account : splitList(postClosedAccounts))
        if (account.find_first_not_of("0123456789") != std::string::npos || account.size() > 18)
            throw ConfigError("post-closed-accounts lists account numbers, not '" + account + "'");
}

void ServerConfig::rebase(int boundHttpPort)
{
    httpPort = boundHttpPort;
    complete();
}

void readConfigFile(ServerConfig& config, const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw ConfigError("cannot read config file " + path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        // Only the first equals sign separates, so a value may contain others. A # counts as a
        // comment only at the start of a line; later it belongs to the value.
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            throw ConfigError(path + ":" + std::to_string(number) + ": expected key = value");
        config.set(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    }
}

ServerConfig parseServerConfig(const std::vector<std::string>& args)
{
    ServerConfig config;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0)
            throw ConfigError("unexpected argument '" + arg + "'");
        std::string key = arg.substr(2);
        std::string value;
        const auto eq = key.find('=');
        if (eq != std::string::npos) {
            // The value is copied out before key is cut short, because both come from the same
            // string.
            value = key.substr(eq + 1);
            key.resize(eq);
        } else {
            if (i + 1 >= args.size())
                throw ConfigError("flag --" + key + " needs a value");
            // Takes the next argument whatever it looks like, even one starting with "--", and
            // steps over it.
            value = args[++i];
        }
        // The file is read on the spot, so flags after --config override it and flags before it
        // are overridden.
        if (key == "config")
            readConfigFile(config, value);
        else
            config.set(key, value);
    }
    config.complete();
    return config;
}

std::string configUsage()
{
    std::string text = "usage: lumicot-server [--config FILE] [--KEY VALUE ...]\nsettings (also as KEY = VALUE lines "
                       "in the config file):\n";
    for (const auto& [key, setter] : setters())
        text += "  " + key + "\n";
    return text;
}

} // namespace server
