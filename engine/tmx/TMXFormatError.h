// The error the map reader raises while decoding a file; the reader's entry points catch it.
#pragma once

#include "engine/formats/FormatError.h"

namespace engine {

// Of the one family of file-format errors, so that any loader's edge can catch it too.
class TMXFormatError : public FormatError {
public:
    using FormatError::FormatError;
};

} // namespace engine
