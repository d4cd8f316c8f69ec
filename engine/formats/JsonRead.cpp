// Typed readers over RapidJSON values: wrong types are format errors, absent members fall back.
#include "engine/formats/JsonRead.h"

#include "engine/formats/JsonDocument.h"

#include <rapidjson/error/en.h>

#include <cmath>

namespace engine::json {

namespace {

// Reads typed values out of JSON objects. parse yields a document whose top level is an object;
// the getters then look a name up through member, check the type and convert. An absent member
// gives the caller's fallback, while a wrong type or range ends here in a FormatError that names
// the member. Vectors, sizes, colours and rectangles pass through numberArray first, which checks
// count and finiteness before an element is used.
[[noreturn]] void wrongType(const char* name, const char* expected)
{
    throw FormatError(std::string("member \"") + name + "\" must be " + expected);
}

// Every float of our formats is a finite number; one beyond float range would become infinity.
float number(const rapidjson::Value& v, const char* name)
{
    if (!v.IsNumber()) wrongType(name, "a number");
    const float value = v.GetFloat();
    // For example, 1e39 fits a double and so passes parseText, but lies beyond the float maximum
    // of about 3.4e38 and is refused here.
    if (!std::isfinite(value)) wrongType(name, "a number within float range");
    return value;
}

} // namespace

rapidjson::Document parse(const std::string& text, const std::string& what)
{
    // Checked before parseText, which would leave an oversized text with the parse error of an
    // empty one and so hide the real reason.
    if (text.size() > kMaxTextBytes)
        throw FormatError(what + ": " + std::to_string(text.size()) + " bytes is over the size cap");
    rapidjson::Document document;
    parseText(document, text);
    if (document.HasParseError())
        throw FormatError(what + ": " + rapidjson::GetParseError_En(document.GetParseError()) +
                          " at offset " + std::to_string(document.GetErrorOffset()));
    if (!document.IsObject()) throw FormatError(what + ": the top level must be an object");
    return document;
}

std::string readFileText(const std::string& path, const std::string& what)
{
    std::string text;
    // The cap is 16 << 20 bytes, so shifting it back by 20 prints 16 in the message.
    if (!readTextFile(path, text))
        throw FormatError(what + ": cannot be read or is over " + std::to_string(kMaxTextBytes >> 20) + " MiB");
    return text;
}

// An explicit null counts as absent, so {"x": null} makes has answer false and the getters fall
// back. The pointer refers into the object's own storage and must not outlive it.
const rapidjson::Value* member(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || it->value.IsNull()) return nullptr;
    return &it->value;
}

bool has(const rapidjson::Value& object, const char* name) { return member(object, name) != nullptr; }

float getFloat(const rapidjson::Value& object, const char* name, float fallback)
{
    const rapidjson::Value* v = member(object, name);
    return v ? number(*v, name) : fallback;
}

int getInt(const rapidjson::Value& object, const char* name, int fallback)
{
    const rapidjson::Value* v = member(object, name);
    if (!v) return fallback;
    // IsInt looks at how the number was stored: 3.0 is a double and 2147483648 does not fit 32
    // bits, so both throw instead of being rounded or wrapped.
    if (!v->IsInt()) wrongType(name, "an integer");
    return v->GetInt();
}

bool getBool(const rapidjson::Value& object, const char* name, bool fallback)
{
    const rapidjson::Value* v = member(object, name);
    if (!v) return fallback;
    if (!v->IsBool()) wrongType(name, "true or false");
    return v->GetBool();
}

std::string getString(const rapidjson::Value& object, const char* name, const std::string& fallback)
{
    const rapidjson::Value* v = member(object, name);
    if (!v) return fallback;
    if (!v->IsString()) wrongType(name, "a string");
    return {v->GetString(), v->GetStringLength()};
}

namespace {

// Null means only that the member is absent; wrong content throws. Callers can therefore index up
// to minCount without checking again.
const rapidjson::Value* numberArray(const rapidjson::Value& object, const char* name, unsigned minCount,
                                    unsigned maxCount, const char* expected)
{
    const rapidjson::Value* v = member(object, name);
    if (!v) return nullptr;
    if (!v->IsArray() || v->Size() < minCount || v->Size() > maxCount) wrongType(name, expected);
    for (const auto& item : v->GetArray())
        if (!item.IsNumber() || !std::isfinite(item.GetFloat())) wrongType(name, expected);
    return v;
}

} // namespace

Vec2 getVec2(const rapidjson::Value& object, const char* name, Vec2 fallback)
{
    const rapidjson::Value* v = numberArray(object, name, 2, 2, "an array of two numbers");
    return v ? Vec2((*v)[0].GetFloat(), (*v)[1].GetFloat()) : fallback;
}

Size getSize(const rapidjson::Value& object, const char* name, Size fallback)
{
    const rapidjson::Value* v = numberArray(object, name, 2, 2, "an array of two numbers");
    if (!v) return fallback;
    Size size((*v)[0].GetFloat(), (*v)[1].GetFloat());
    if (size.width < 0 || size.height < 0) wrongType(name, "a size that is not negative");
    return size;
}

Color4B getColor(const rapidjson::Value& object, const char* name, Color4B fallback)
{
    const rapidjson::Value* v = numberArray(object, name, 3, 4, "an array of three or four numbers 0..255");
    if (!v) return fallback;
    auto component = [&](unsigned i) {
        // numberArray lets 12.5 and 300 through as finite numbers. Both are refused here, since
        // the cast below would turn 300 into 44.
        if (!(*v)[i].IsInt() || (*v)[i].GetInt() < 0 || (*v)[i].GetInt() > 255) wrongType(name, "an array of three or four numbers 0..255");
        return static_cast<uint8_t>((*v)[i].GetInt());
    };
    // The fourth component is read only when present; [10, 20, 30] becomes 10, 20, 30, 255.
    return {component(0), component(1), component(2), v->Size() == 4 ? component(3) : uint8_t(255)};
}

Rect getRect(const rapidjson::Value& object, const char* name, Rect fallback)
{
    const rapidjson::Value* v = numberArray(object, name, 4, 4, "an array of four numbers");
    return v ? Rect((*v)[0].GetFloat(), (*v)[1].GetFloat(), (*v)[2].GetFloat(), (*v)[3].GetFloat()) : fallback;
}

} // namespace engine::json
