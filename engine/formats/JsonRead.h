// Small typed readers over RapidJSON values shared by the layout and armature decoders.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/formats/FormatError.h"

#include <rapidjson/document.h>

#include <string>

namespace engine::json {

// Parses a whole document; throws FormatError with the parser's message and offset.
rapidjson::Document parse(const std::string& text, const std::string& what);
// The text of a file of ours (JSON or index), read within the size cap; throws FormatError when
// it cannot be read or is over the cap.
std::string readFileText(const std::string& path, const std::string& what);

const rapidjson::Value* member(const rapidjson::Value& object, const char* name);
float getFloat(const rapidjson::Value& object, const char* name, float fallback);
int getInt(const rapidjson::Value& object, const char* name, int fallback);
bool getBool(const rapidjson::Value& object, const char* name, bool fallback);
std::string getString(const rapidjson::Value& object, const char* name, const std::string& fallback = {});
// Arrays of two numbers.
Vec2 getVec2(const rapidjson::Value& object, const char* name, Vec2 fallback);
Size getSize(const rapidjson::Value& object, const char* name, Size fallback);
// [r, g, b] or [r, g, b, a]; components 0..255.
Color4B getColor(const rapidjson::Value& object, const char* name, Color4B fallback);
// [x, y, w, h]
Rect getRect(const rapidjson::Value& object, const char* name, Rect fallback);
bool has(const rapidjson::Value& object, const char* name);

} // namespace engine::json
