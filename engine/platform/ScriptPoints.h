// Named points of run scripts ("@name:args"), resolved by whoever knows what the name means.
#pragma once

#include "engine/base/Geometry.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

// Answers a point for its arguments (the text after the colon, split at commas), in design
// points; false when there is no such point now. Resolvers only read the running scene.
using ScriptPointResolver = std::function<bool(const std::vector<std::string>& args, Vec2& out)>;

// A later registration under the same name replaces the earlier one; an empty resolver removes it.
void registerScriptPoint(const std::string& name, ScriptPointResolver resolver);
bool hasScriptPoint(const std::string& name);
// False for an unknown name or a resolver that found nothing.
bool resolveScriptPoint(const std::string& name, const std::vector<std::string>& args, Vec2& out);
// "name:a,b" → name and {"a", "b"} (the '@' already taken off); false when the name is empty.
bool splitScriptPoint(const std::string& token, std::string& name, std::vector<std::string>& args);

// The engine's own: "widget:TAG", the centre of the first visible widget with that tag in the
// running scene, depth first.
void registerEngineScriptPoints();

} // namespace engine
