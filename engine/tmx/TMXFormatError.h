// The one error the map reader raises while decoding a file; the reader's entry points catch it.
#pragma once

#include <stdexcept>

namespace engine {

class TMXFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace engine
