// The one exception family of our file-format decoders; loaders catch it at their edge.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace engine
