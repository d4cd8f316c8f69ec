// The key-value settings store, kept in one file of the writable directory.
#pragma once

#include <map>
#include <string>
#include <variant>

namespace engine {

// Values keep the type they were set with. Every change rewrites the whole file atomically, so
// a crash or a kill leaves either the previous or the new content, never a torn file.
class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.json";

    // Created on first use from the file in the writable path at that moment.
    static UserDefault* getInstance();
    // Drops the instance; the next getInstance reads the file again (a restart, for tests).
    static void destroyInstance();

    bool getBoolForKey(const char* key, bool defaultValue = false) const;
    int getIntegerForKey(const char* key, int defaultValue = 0) const;
    double getDoubleForKey(const char* key, double defaultValue = 0.0) const;
    std::string getStringForKey(const char* key, const std::string& defaultValue = {}) const;

    // Each setter says whether the value is in the file now (false: not written, or refused).
    bool setBoolForKey(const char* key, bool value);
    bool setIntegerForKey(const char* key, int value);
    bool setDoubleForKey(const char* key, double value);
    bool setStringForKey(const char* key, const std::string& value);

    bool hasKey(const char* key) const;
    void deleteValueForKey(const char* key);

    const std::string& getFilePath() const { return path_; }

private:
    using Value = std::variant<bool, int, double, std::string>;

    explicit UserDefault(std::string path);
    void load();
    bool store(const char* key, Value value);
    bool save() const;

    std::string path_;
    std::map<std::string, Value> values_;
};

} // namespace engine
