// A named group of map objects, each a property map.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/tmx/TMXProperties.h"

#include <string>
#include <vector>

namespace engine {

// Each object holds its attributes ("name", "type", "x", "y", "width", "height", and "id",
// "gid" when present) next to its custom properties. "y" is measured from the bottom of the
// map: map height in tiles · tile height − y − height.
class TMXObjectGroup : public Ref {
public:
    static TMXObjectGroup* create();
    bool init() { return true; }

    const std::string& getGroupName() const { return groupName; }
    // The first object of that name; an empty map when there is none.
    TMXProperties getObject(const std::string& name) const;
    const std::vector<TMXProperties>& getObjects() const { return objects; }
    std::string getProperty(const std::string& name) const;

    std::string groupName;
    Vec2 positionOffset; // pixels, y down as in the file
    TMXProperties properties;
    std::vector<TMXProperties> objects;
};

} // namespace engine
