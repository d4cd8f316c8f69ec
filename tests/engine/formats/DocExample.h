// Reads files of the source tree and the example block of a format document.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace testing_files {

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The first fenced block after the "## Example" heading of docs/formats/<name>.
inline std::string docExample(const std::string& document)
{
    std::string text = readFile(std::string(LUMICOT_SOURCE_DIR) + "/docs/formats/" + document);
    size_t heading = text.find("\n## Example");
    if (heading == std::string::npos) throw std::runtime_error(document + " has no example");
    size_t fence = text.find("```", heading);
    size_t start = text.find('\n', fence) + 1;
    size_t end = text.find("\n```", start);
    return text.substr(start, end - start);
}

} // namespace testing_files
