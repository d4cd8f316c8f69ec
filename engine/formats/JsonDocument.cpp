// Iterative, size-capped JSON parsing and the capped whole-file read that goes with it.
#include "engine/formats/JsonDocument.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <sys/stat.h>

#include <cmath>
#include <vector>

namespace engine::json {

namespace {

// The parser turns some literals too large for a double into infinity instead of refusing them
// as it refuses "1e309". Walked without recursion, like the parse.
bool holdsNonFiniteNumber(const rapidjson::Value& root)
{
    std::vector<const rapidjson::Value*> pending{&root};
    while (!pending.empty()) {
        const rapidjson::Value* value = pending.back();
        pending.pop_back();
        if (value->IsDouble() && !std::isfinite(value->GetDouble())) return true;
        if (value->IsArray()) {
            for (const auto& item : value->GetArray()) pending.push_back(&item);
        } else if (value->IsObject()) {
            for (const auto& member : value->GetObject()) pending.push_back(&member.value);
        }
    }
    return false;
}

} // namespace

bool parseText(rapidjson::Document& document, const char* text, std::size_t size)
{
    if (size > kMaxTextBytes) {
        log("JSON: a text of %zu bytes is over the cap of %zu; not parsed", size, kMaxTextBytes);
        document.Parse<rapidjson::kParseIterativeFlag>("", 0);
        return false;
    }
    document.Parse<rapidjson::kParseIterativeFlag>(size == 0 ? "" : text, size);
    if (document.HasParseError()) return false;
    if (holdsNonFiniteNumber(document)) {
        log("JSON: a number beyond double range; not taken");
        // Leaves the document with the parser's own error for such a number.
        document.Parse<rapidjson::kParseIterativeFlag>("1e309");
        return false;
    }
    return true;
}

bool parseText(rapidjson::Document& document, const std::string& text)
{
    return parseText(document, text.data(), text.size());
}

namespace {

// The resolved path when the file is there and within the cap, empty otherwise.
std::string cappedPath(const std::string& path)
{
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return full;
    struct stat info {};
    if (::stat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    if (static_cast<unsigned long long>(info.st_size) > kMaxTextBytes) {
        log("JSON: %s is %lld bytes, over the cap of %zu; not read", full.c_str(),
            static_cast<long long>(info.st_size), kMaxTextBytes);
        return {};
    }
    return full;
}

} // namespace

bool readTextFile(const std::string& path, std::vector<uint8_t>& out)
{
    out.clear();
    const std::string full = cappedPath(path);
    if (full.empty() || !FileUtils::getInstance()->readFile(full, out)) return false;
    // A file that grew after the check is refused all the same.
    if (out.size() > kMaxTextBytes) {
        out.clear();
        return false;
    }
    return true;
}

bool readTextFile(const std::string& path, std::string& out)
{
    std::vector<uint8_t> bytes;
    bool ok = readTextFile(path, bytes);
    out.assign(bytes.begin(), bytes.end());
    return ok;
}

} // namespace engine::json
