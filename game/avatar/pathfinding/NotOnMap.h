// The error findPath raises for a start or goal outside the grid.
#pragma once

#include <stdexcept>
#include <string>

namespace jpsastar {

class NotOnMap : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;

    // what: "Start" or "Target".
    static NotOnMap forPoint(const char* what, int x, int y, int columns, int rows)
    {
        return NotOnMap("[JPSAStar] " + std::string(what) + " vector (" + std::to_string(x) + "," +
                        std::to_string(y) + ") out of map range (" + std::to_string(columns) +
                        "," + std::to_string(rows) + ")");
    }
};

} // namespace jpsastar
