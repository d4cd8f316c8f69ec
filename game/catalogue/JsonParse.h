// The one reader of content JSON files, plain or enciphered as their ".wo" twin.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace JsonParse {

// The parsed file. Never throws: a missing or undecipherable file gives a document with a
// parse error, which is neither an object nor an array.
rapidjson::Document readFile(const std::string& path);
// The same with another 16-byte key (tests and tools bring their own).
rapidjson::Document readFile(const std::string& path, const uint8_t* key16);
// Content files are never written back.
inline void writeFile(const std::string&) {}

// `path` with the extension of its last component replaced by ".wo" (appended when it has none).
std::string getEncipheredPath(const std::string& path);

// The content key of this build, 16 bytes.
const uint8_t* contentKey();

} // namespace JsonParse
