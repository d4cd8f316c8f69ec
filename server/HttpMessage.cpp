// JSON answers of the HTTP side.
#include "server/HttpMessage.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace server {

namespace {

// Builds JSON answers as text. Each set appends one member to the string the object holds, with a
// comma from the second on, and str adds the braces; jsonAnswer and refusal put the result into a
// response.
std::string quoted(const std::string& text)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    // The explicit length keeps text with a zero byte in it whole; the writer adds quotes and
    // escapes.
    w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace

JsonObject& JsonObject::set(const char* key, int64_t value)
{
    _fields += (_fields.empty() ? "" : ",") + quoted(key) + ":" + std::to_string(value);
    return *this;
}

JsonObject& JsonObject::set(const char* key, const std::string& value)
{
    _fields += (_fields.empty() ? "" : ",") + quoted(key) + ":" + quoted(value);
    return *this;
}

HttpResponse jsonAnswer(int status, const JsonObject& json)
{
    HttpResponse res;
    res.status = status;
    res.body = json.str();
    return res;
}

HttpResponse refusal(int status, int ret, const std::string& message)
{
    return jsonAnswer(status, JsonObject().set("ret", ret).set("msg", message));
}

} // namespace server
