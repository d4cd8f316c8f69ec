// Typed look-ups of optional JSON members with a default, shared by the catalogue readers.
#pragma once

#include <rapidjson/document.h>

#include <string>

namespace json {

// Looks up members of rapidjson values so that a non-object, a missing key or a wrong type yields
// a fallback instead of an assertion. The typed getters all go through member() and add their own
// type test; string() goes the other way and builds a value for writing.
inline const rapidjson::Value* member(const rapidjson::Value& object, const char* key)
{
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

inline bool has(const rapidjson::Value& object, const char* key)
{
    // A member whose value is JSON null still counts as present.
    return member(object, key) != nullptr;
}

inline int getInt(const rapidjson::Value& object, const char* key, int fallback)
{
    const rapidjson::Value* v = member(object, key);
    // 3.0, "3" and 3000000000 all give the fallback.
    return v && v->IsInt() ? v->GetInt() : fallback;
}

// Any JSON number, integral or not.
inline float getFloat(const rapidjson::Value& object, const char* key, float fallback)
{
    const rapidjson::Value* v = member(object, key);
    return v && v->IsNumber() ? v->GetFloat() : fallback;
}

inline std::string getString(const rapidjson::Value& object, const char* key,
                             const std::string& fallback = {})
{
    const rapidjson::Value* v = member(object, key);
    // The explicit length keeps text after an embedded NUL.
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : fallback;
}

inline rapidjson::Value string(const std::string& text, rapidjson::Document& doc)
{
    // The allocator makes rapidjson copy the text, so the value may outlive it, but not doc.
    return rapidjson::Value(text.c_str(), rapidjson::SizeType(text.size()), doc.GetAllocator());
}

} // namespace json
