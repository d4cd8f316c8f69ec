// Layout backgrounds and the placement of children by size percentage and alignment.
#include "engine/ui/Layout.h"

namespace engine::ui {

// Sizes and places child widgets and paints a background colour and picture. Adding or removing a
// child, or changing the type or size, only marks the layout dirty; the next visit runs doLayout
// before drawing, so several changes share one pass.
Layout* Layout::create() { return createAutoreleased<Layout>(); }

bool Layout::init()
{
    if (!Widget::init()) return false;
    setAnchorPoint({0, 0});
    return true;
}

void Layout::setLayoutType(Type type)
{
    type_ = type;
    requestDoLayout();
}

void Layout::setBackGroundImage(const std::string& file, TextureResType type)
{
    background_ = loadPicture(file, type);
}

void Layout::addChild(Node* child, int localZOrder, int tag)
{
    Widget::addChild(child, localZOrder, tag);
    requestDoLayout();
}

void Layout::removeChild(Node* child, bool cleanup)
{
    Widget::removeChild(child, cleanup);
    requestDoLayout();
}

void Layout::onSizeChanged() { requestDoLayout(); }

void Layout::doLayout()
{
    layoutDirty_ = false;
    const Size& size = getContentSize();
    for (Node* child : getChildren()) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (!widget) continue;
        // Applies in both layout types, and before the box is measured so that alignment sees the
        // new size: 0.5 of a layout 400 wide gives 200.
        if (const auto& percent = widget->getSizePercent())
            widget->setSize({size.width * percent->x, size.height * percent->y});
        // A child without an alignment keeps its own position even in a relative layout.
        if (type_ != Type::RELATIVE || !widget->getLayoutParameter().isAligned()) continue;
        // With a box from x 50 to 250 and the widget at x 100, the anchor lies (100 - 50) / 200 =
        // 0.25 across; an empty box would divide by zero, so it falls back to the plain anchor.
        Rect box = widget->getBoundingBox();
        // The anchor's place within the bounding box, which scale and rotation may move.
        Vec2 anchorInBox = box.size.width > 0 && box.size.height > 0
                               ? Vec2((widget->getPositionX() - box.getMinX()) / box.size.width,
                                      (widget->getPositionY() - box.getMinY()) / box.size.height)
                               : widget->getAnchorPoint();
        widget->setPosition(widget->getLayoutParameter().positionFor(size, box.size, anchorInBox));
    }
    // Drops requests made while the children were resized and moved, which would otherwise cost
    // another pass at the next visit.
    layoutDirty_ = false;
}

void Layout::visit(Renderer& renderer, const AffineTransform& parentToWorld)
{
    if (layoutDirty_) doLayout();
    Widget::visit(renderer, parentToWorld);
}

void Layout::draw(Renderer& renderer, const AffineTransform& nodeToWorld)
{
    const Size& size = getContentSize();
    if (colorType_ == BackGroundColorType::SOLID) {
        // Its own opacity, scaled by what the layout inherits from above.
        uint8_t alpha = uint8_t(backgroundOpacity_ * getDisplayedOpacity() / 255);
        // With an opacity of 128 and an inherited 128 the alpha is 128 * 128 / 255 = 64, rounded
        // down.
        paintColor(renderer, nodeToWorld, Rect(0, 0, size.width, size.height), Color4B(backgroundColor_, alpha));
    }
    if (background_.valid())
        paintStretched(renderer, nodeToWorld, background_, size, drawColor(),
                       scale9_ ? std::optional<Rect>(capInsets_) : std::nullopt);
}

} // namespace engine::ui
