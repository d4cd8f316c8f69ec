// A node whose children are clipped to a rectangle of its own space.
#pragma once

#include "engine/scene/Node.h"

namespace engine::ui {

// Clips nest: inside another clip (a table view, a clipped layout) the two intersect.
// The rectangle is taken as axis-aligned in world space (rotation is not followed).
class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create(const Rect& clippingRegion);
    static ClippingRectangleNode* create();

    void setClippingRegion(const Rect& region) { region_ = region; }
    const Rect& getClippingRegion() const { return region_; }
    void setClippingEnabled(bool enabled) { enabled_ = enabled; }
    bool isClippingEnabled() const { return enabled_; }

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

private:
    Rect region_;
    bool enabled_ = true;
};

} // namespace engine::ui
