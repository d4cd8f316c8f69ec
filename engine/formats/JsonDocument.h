// The one way JSON text becomes a document: parsed without recursion, and only up to a size cap.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::json {

// No file or answer of ours comes near this; a larger one is hostile or broken and is refused
// unread rather than parsed into memory.
inline constexpr std::size_t kMaxTextBytes = std::size_t(16) << 20;

// Parses `size` bytes into `document`. The parser keeps its nesting on the heap, so a text of
// nothing but opening brackets fails cleanly instead of overflowing the stack. Text over the cap
// is not parsed, and a number beyond double range is refused as the parser refuses "1e309": both
// leave the document with a parse error. True when the text parsed.
bool parseText(rapidjson::Document& document, const char* text, std::size_t size);
bool parseText(rapidjson::Document& document, const std::string& text);

// Reads a whole file that is to be parsed (named as FileUtils resolves it). False, with an empty
// result, when it is missing or unreadable, and without reading it when it is over the cap.
bool readTextFile(const std::string& path, std::string& out);
bool readTextFile(const std::string& path, std::vector<uint8_t>& out);

} // namespace engine::json
