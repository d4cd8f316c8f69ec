// A screen built around one scroll layer.
#include "game/room/ScrollScene.h"

#include "engine/scene/Director.h"

#include <algorithm>

// Builds a screen around one scroll layer, deriving its zoom limits from the ratio of window to
// content. The helpers tolerate a scroll layer that does not exist yet.
ScrollScene* ScrollScene::create(const engine::Size& size)
{
    return engine::createAutoreleased<ScrollScene>(size);
}

bool ScrollScene::init(const engine::Size& size)
{
    // Sizes of zero or less are refused because the ratios below divide by them.
    if (!engine::Layer::init() || size.width <= 0 || size.height <= 0) return false;
    scrollLayer_ = ScrollLayer::create(size);
    if (!scrollLayer_) return false;
    addChild(scrollLayer_.get());
    engine::Size window = engine::Director::getInstance()->getVisibleSize();
    float rx = window.width / size.width, ry = window.height / size.height;
    scrollLayer_->setMinScale(1.1f * std::min(rx, ry));
    scrollLayer_->setMaxScale(2.0f * std::max(rx, ry));
    // The limits must be set first, as setZoomScale clamps to them. Ratios of 0.5 and 0.25 give
    // limits of 0.275 and 1, and a start of 0.625.
    scrollLayer_->setZoomScale(1.25f * std::max(rx, ry));
    scrollLayer_->setDelegate(this);
    return true;
}

void ScrollScene::addChildToScrollLayer(engine::Node* node, int localZOrder)
{
    if (node && scrollLayer_) scrollLayer_->addChild(node, localZOrder);
}

engine::Size ScrollScene::getContentSizeOfScrollLayer() const
{
    return scrollLayer_ ? scrollLayer_->getContentSize() : engine::Size::ZERO;
}
