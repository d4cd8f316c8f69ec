// A named group of map objects, each a property map.
#include "engine/tmx/TMXObjectGroup.h"

#include "engine/base/RefPtr.h"

namespace engine {

// Holds one object group as filled in by the map reader and answers lookups by name, scanning the
// objects in order and returning copies.
TMXObjectGroup* TMXObjectGroup::create() { return createAutoreleased<TMXObjectGroup>(); }

TMXProperties TMXObjectGroup::getObject(const std::string& name) const
{
    for (const TMXProperties& object : objects) {
        auto it = object.find("name");
        if (it != object.end() && it->second == name) return object;
    }
    // An object without a "name" key matches no search, not even one for an empty name.
    return {};
}

std::string TMXObjectGroup::getProperty(const std::string& name) const
{
    auto it = properties.find(name);
    return it == properties.end() ? std::string() : it->second;
}

} // namespace engine
