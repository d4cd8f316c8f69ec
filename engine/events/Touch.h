// One finger: its identity and its current, previous and start locations.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

// Locations come in design points (y up, what nodes use) and in view coordinates (window
// pixels, y down, what the platform reported).
class Touch : public Ref {
public:
    Touch() = default;

    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previousLocation_; }
    Vec2 getStartLocation() const { return startLocation_; }
    Vec2 getDelta() const { return location_ - previousLocation_; }
    Vec2 getLocationInView() const { return locationInView_; }
    Vec2 getPreviousLocationInView() const { return previousLocationInView_; }
    Vec2 getStartLocationInView() const { return startLocationInView_; }

    // The first call sets the start location; later calls move the previous one along.
    void setTouchInfo(int id, const Vec2& location, const Vec2& locationInView);

private:
    int id_ = 0;
    bool started_ = false;
    Vec2 location_, previousLocation_, startLocation_;
    Vec2 locationInView_, previousLocationInView_, startLocationInView_;
};

} // namespace engine
