// ClippingRectangleNode drawing inside its clip.
#include "engine/ui/ClippingRectangleNode.h"

#include "engine/render/Renderer.h"

namespace engine::ui {

// Draws a node inside a clip rectangle. A hidden node returns before a clip is pushed, and with
// clipping off the visit is a plain node's.
ClippingRectangleNode* ClippingRectangleNode::create(const Rect& clippingRegion)
{
    ClippingRectangleNode* node = create();
    if (node) node->setClippingRegion(clippingRegion);
    return node;
}

ClippingRectangleNode* ClippingRectangleNode::create() { return createAutoreleased<ClippingRectangleNode>(); }

void ClippingRectangleNode::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    if (!isVisible()) return;
    if (!enabled_) {
        Node::visit(renderer, parentToWorld);
        return;
    }
    // region_ lies in the node's own space, hence toWorld here, while Node::visit still takes
    // parentToWorld.
    AffineTransform toWorld = parentToWorld.concat(getNodeToParentTransform());
    renderer.pushClip(toWorld.applyToRect(region_));
    Node::visit(renderer, parentToWorld);
    // Without this pop the clip would stay on for nodes drawn later.
    renderer.popClip();
}

} // namespace engine::ui
