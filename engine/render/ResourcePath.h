// The one place where a resource name becomes the path files are opened and cached by.
#pragma once

#include <string>

namespace engine {

// The full path of `name` through the search paths; `name` itself when nothing resolves it.
std::string resolveResourcePath(const std::string& name);

} // namespace engine
