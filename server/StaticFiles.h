// Resolving a request path to a file that lies inside one directory, and nowhere else.
#pragma once

#include <optional>
#include <string>

namespace server {

// The file for a decoded request path below root, or nothing when the path names something
// outside root (by "..", an absolute part, a back-slash, a NUL or a link leading out), a
// directory, or nothing at all.
std::optional<std::string> fileInside(const std::string& root, const std::string& relative);

std::string contentTypeOf(const std::string& path);

} // namespace server
