// What the HTTP side's handlers see of a request and hand back, whatever carries them; the
// JSON answers and refusals.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace server {

struct HttpRequest {
    std::string method;        // "GET", "POST", ...
    std::string path;          // percent-decoded, without the query
    std::string contentType;
    std::string authorization;
    std::string body;
    std::string peer;          // the client's address
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::string allow; // the methods a path takes, on a 405
    std::vector<std::pair<std::string, std::string>> headers; // any further header fields
};

// A small JSON object writer for the answers.
class JsonObject {
public:
    JsonObject& set(const char* key, int64_t value);
    JsonObject& set(const char* key, const std::string& value);
    std::string str() const { return "{" + _fields + "}"; }

private:
    std::string _fields;
};

HttpResponse jsonAnswer(int status, const JsonObject& json);
// {"ret":ret,"msg":message} with status.
HttpResponse refusal(int status, int ret, const std::string& message);

} // namespace server
