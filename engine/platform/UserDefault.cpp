// Settings kept as one JSON object whose member types record the value types.
#include "engine/platform/UserDefault.h"

#include "engine/base/Log.h"
#include "engine/formats/JsonDocument.h"
#include "engine/platform/FileUtils.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cmath>
#include <optional>
#include <memory>

namespace engine {

namespace {

std::unique_ptr<UserDefault>& instanceSlot()
{
    static std::unique_ptr<UserDefault> instance;
    return instance;
}

} // namespace

UserDefault* UserDefault::getInstance()
{
    auto& instance = instanceSlot();
    if (!instance) {
        std::string directory = FileUtils::getInstance()->getWritablePath();
        instance.reset(new UserDefault(directory + kFileName));
        // Writes interrupted by a kill leave their temporary files behind, the settings' own and
        // those of every other file written atomically beside them; none holds current data.
        FileUtils::getInstance()->removeTemporaryFiles(directory, false);
    }
    return instance.get();
}

void UserDefault::destroyInstance()
{
    instanceSlot().reset();
}

UserDefault::UserDefault(std::string path) : path_(std::move(path))
{
    load();
}

void UserDefault::load()
{
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance()->isFileExist(path_)) {
        return; // first start
    }
    json::readTextFile(path_, bytes);
    rapidjson::Document document;
    json::parseText(document, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (document.HasParseError() || !document.IsObject()) {
        // Keep the unreadable file aside instead of overwriting it with the next change.
        std::string aside = path_ + ".unreadable";
        FileUtils::getInstance()->renameFile(path_, aside);
        log("UserDefault: settings file unreadable, kept as %s; starting empty", aside.c_str());
        return;
    }
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) {
        std::string key(it->name.GetString(), it->name.GetStringLength());
        const auto& value = it->value;
        if (value.IsBool()) {
            values_[key] = value.GetBool();
        } else if (value.IsInt()) {
            values_[key] = value.GetInt();
        } else if (value.IsNumber()) {
            values_[key] = value.GetDouble();
        } else if (value.IsString()) {
            values_[key] = std::string(value.GetString(), value.GetStringLength());
        }
    }
}

bool UserDefault::save() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    // Every step of the writer must succeed: a value it cannot write would leave invalid JSON,
    // and replacing the file with that would lose every setting at the next start.
    bool ok = writer.StartObject();
    for (const auto& [key, value] : values_) {
        ok = ok && writer.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
        ok = ok && std::visit(
                       [&writer](const auto& held) {
                           using T = std::decay_t<decltype(held)>;
                           if constexpr (std::is_same_v<T, bool>) {
                               return writer.Bool(held);
                           } else if constexpr (std::is_same_v<T, int>) {
                               return writer.Int(held);
                           } else if constexpr (std::is_same_v<T, double>) {
                               return writer.Double(held);
                           } else {
                               return writer.String(held.c_str(), static_cast<rapidjson::SizeType>(held.size()));
                           }
                       },
                       value);
    }
    ok = ok && writer.EndObject() && writer.IsComplete();
    if (!ok) {
        log("UserDefault: settings could not be written as JSON; %s left as it was", path_.c_str());
        return false;
    }
    if (!FileUtils::getInstance()->writeDataToFile(buffer.GetString(), buffer.GetSize(), path_)) {
        log("UserDefault: cannot write %s", path_.c_str());
        return false;
    }
    return true;
}

bool UserDefault::store(const char* key, Value value)
{
    if (!key || !*key) return false;
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return true;
    std::optional<Value> previous;
    if (it != values_.end()) previous = it->second;
    values_[key] = std::move(value);
    if (save()) return true;
    // What is held must match the file, so that asking again really writes again.
    if (previous) values_[key] = std::move(*previous);
    else values_.erase(key);
    return false;
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) const
{
    auto it = key ? values_.find(key) : values_.end();
    if (it == values_.end()) return defaultValue;
    if (auto* b = std::get_if<bool>(&it->second)) return *b;
    if (auto* i = std::get_if<int>(&it->second)) return *i != 0;
    if (auto* d = std::get_if<double>(&it->second)) return *d != 0.0;
    return defaultValue;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) const
{
    auto it = key ? values_.find(key) : values_.end();
    if (it == values_.end()) return defaultValue;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    // A stored double converts only when an int can hold it (the file may hold anything).
    if (auto* d = std::get_if<double>(&it->second))
        return *d > -2147483649.0 && *d < 2147483648.0 ? static_cast<int>(*d) : defaultValue;
    if (auto* b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    return defaultValue;
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) const
{
    auto it = key ? values_.find(key) : values_.end();
    if (it == values_.end()) return defaultValue;
    if (auto* d = std::get_if<double>(&it->second)) return *d;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    return defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) const
{
    auto it = key ? values_.find(key) : values_.end();
    if (it == values_.end()) return defaultValue;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return defaultValue;
}

bool UserDefault::setBoolForKey(const char* key, bool value) { return store(key, value); }
bool UserDefault::setIntegerForKey(const char* key, int value) { return store(key, value); }
bool UserDefault::setDoubleForKey(const char* key, double value)
{
    // JSON has no NaN or infinity: such a value could never be stored, so the old one stays.
    if (!std::isfinite(value)) {
        log("UserDefault: refused a non-finite value for %s", key ? key : "(null)");
        return false;
    }
    return store(key, value);
}
bool UserDefault::setStringForKey(const char* key, const std::string& value) { return store(key, value); }

bool UserDefault::hasKey(const char* key) const
{
    return key && values_.count(key) > 0;
}

void UserDefault::deleteValueForKey(const char* key)
{
    if (key && values_.erase(key) > 0) {
        save();
    }
}

} // namespace engine
