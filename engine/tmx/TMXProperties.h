// Named values of a map, layer, tile or object, as text the way the map file holds them.
#pragma once

#include <map>
#include <string>

namespace engine {

using TMXProperties = std::map<std::string, std::string>;

} // namespace engine
