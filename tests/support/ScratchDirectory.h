// One scratch directory per test process, so tests run side by side never share a file name.
#pragma once

#include "tests/support/TempDirectory.h"

#include <string>

namespace testing_support {

// The directory with a trailing '/'; removed with everything in it when the process ends.
inline std::string scratchDirectory()
{
    static TempDirectory directory;
    return directory.path();
}

} // namespace testing_support
