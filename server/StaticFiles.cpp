// Resolving a request path to a file inside one directory.
#include "server/StaticFiles.h"

#include <filesystem>

namespace server {

namespace fs = std::filesystem;

// Checks the request text first, then lets the file system resolve it and compares the result with
// the resolved root. Every refusal gives nullopt, so the caller can't tell a bad path from a
// missing file.
std::optional<std::string> fileInside(const std::string& root, const std::string& relative)
{
    // The empty test must come first, because front() on an empty string is undefined.
    if (relative.empty() || relative.find('\0') != std::string::npos || relative.find('\\') != std::string::npos ||
        relative.find('%') != std::string::npos || relative.front() == '/')
        return std::nullopt;
    // Every part must be a plain name.
    size_t start = 0;
    // The <= lets a trailing slash yield one last empty part: "a/" gives "a", then start is 2,
    // equal to the size, and "" is refused.
    while (start <= relative.size()) {
        const size_t end = std::min(relative.find('/', start), relative.size());
        const std::string part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return std::nullopt;
        start = end + 1;
    }
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec)
        return std::nullopt;
    const fs::path file = fs::canonical(base / relative, ec);
    if (ec || !fs::is_regular_file(file, ec))
        return std::nullopt;
    // Links are followed above; what they lead to must still be inside.
    const std::string b = base.string() + "/";
    // The slash added to the base keeps a sibling out: "/srv/www2/x" begins with "/srv/www" but
    // not "/srv/www/".
    if (file.string().compare(0, b.size(), b) != 0)
        return std::nullopt;
    return file.string();
}

std::string contentTypeOf(const std::string& path)
{
    // The last dot decides and case matters: "a.b.zip" is a zip, while "a.PNG" gets the general
    // type.
    const auto dot = path.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    if (ext == ".png")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg")
        return "image/jpeg";
    if (ext == ".gif")
        return "image/gif";
    if (ext == ".zip")
        return "application/zip";
    if (ext == ".json")
        return "application/json";
    return "application/octet-stream";
}

} // namespace server
