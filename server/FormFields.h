// The fields of a request body: URL-encoded forms and multipart forms; percent-decoding.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// Decodes %XX escapes (and '+' as a space when plusIsSpace); nothing on a malformed escape.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

// The fields of a body by its content type: "application/x-www-form-urlencoded" or
// "multipart/form-data; boundary=..."; nothing when the body is not well formed. For any other
// type the body has no fields. A field given twice keeps its first value.
std::optional<std::map<std::string, std::string>> formFields(std::string_view contentType, std::string_view body);

bool isMultipart(std::string_view contentType);

} // namespace server
