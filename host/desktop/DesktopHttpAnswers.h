// Reading the server's HTTP answers and the player's files, for the desktop network's jobs.
#pragma once

#include "host/desktop/DesktopNetwork.h"

#include <httplib.h>
#include <rapidjson/document.h>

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

// A client of the server's HTTP side with the network's time-outs.
inline void configure(httplib::Client& client, const DesktopNetwork::Settings& settings)
{
    client.set_connection_timeout(settings.connectTimeout);
    client.set_read_timeout(settings.replyTimeout);
}

} // namespace host::desktop_http
