// Reading the server's HTTP answers and the player's files, for the desktop network's jobs.
#pragma once

#include "host/desktop/DesktopNetwork.h"

#include <httplib.h>
#include <rapidjson/document.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace host::desktop_http {

inline bool readJson(const std::string& body, rapidjson::Document& json)
{
    json.Parse(body.c_str(), body.size());
    return !json.HasParseError() && json.IsObject();
}

inline std::string text(const rapidjson::Document& json, const char* key)
{
    auto found = json.FindMember(key);
    return found != json.MemberEnd() && found->value.IsString() ? found->value.GetString() : std::string();
}

inline int64_t number(const rapidjson::Document& json, const char* key, int64_t fallback)
{
    auto found = json.FindMember(key);
    if (found == json.MemberEnd()) return fallback;
    if (found->value.IsInt64()) return found->value.GetInt64();
    if (found->value.IsBool()) return found->value.GetBool() ? 1 : 0;
    return fallback;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return in ? data.str() : std::string();
}

// A challenge as the server makes them: it goes into an address, so nothing else is taken.
inline bool isChallenge(const std::string& challenge)
{
    if (challenge.empty() || challenge.size() > 64) return false;
    for (char c : challenge)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

inline bool isPng(const std::string& data)
{
    return data.size() > 8 && data.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) == 0;
}

// Writes `data` to `path` whole or not at all, readable by this user only.
inline bool writePrivateFile(const std::string& path, const std::string& data)
{
    if (path.empty()) return false;
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    const bool written = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// A client of the server's HTTP side with the network's time-outs.
inline void configure(httplib::Client& client, const DesktopNetwork::Settings& settings)
{
    client.set_connection_timeout(settings.connectTimeout);
    client.set_read_timeout(settings.replyTimeout);
}

} // namespace host::desktop_http
