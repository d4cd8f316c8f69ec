// The one place where a resource name becomes the path files are opened and cached by.
#pragma once

#include <string>
#include <vector>

namespace engine {

// The full path of `name` through the search paths; `name` itself when nothing resolves it.
std::string resolveResourcePath(const std::string& name);

// Every place a relative `name` may live (each search path with each resolution sub-directory,
// then plainly), spelt as resolveResourcePath spells them, whether or not anything is there.
// An absolute name is its only candidate. Used to match names that are not files, such as a
// folder prefix.
std::vector<std::string> resourcePathCandidates(const std::string& name);

} // namespace engine
