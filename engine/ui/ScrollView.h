// A clipped view over a larger inner container that the player drags, with bounce and fling.
#pragma once

#include "engine/ui/Layout.h"
#include "engine/ui/ScrollMotion.h"

#include <functional>

namespace engine::ui {

// Children added to the view go into its inner container. Tappable children keep acting on
// release; once a touch has moved further than a small threshold along a scrolling axis, the
// view takes it over and the child's press ends as cancelled.
class ScrollView : public Layout {
public:
    using Direction = ScrollDirection;
    enum class EventType {
        SCROLL_TO_TOP, SCROLL_TO_BOTTOM, SCROLL_TO_LEFT, SCROLL_TO_RIGHT, SCROLLING,
        BOUNCE_TOP, BOUNCE_BOTTOM, BOUNCE_LEFT, BOUNCE_RIGHT,
    };
    using ccScrollViewCallback = std::function<void(Ref* sender, EventType type)>;
    static constexpr float kDragThreshold = 10.0f;

    static ScrollView* create();
    bool init() override;

    void setDirection(Direction direction);
    Direction getDirection() const { return motion_.getDirection(); }
    void setBounceEnabled(bool enabled) { motion_.setBounce(enabled); }
    bool isBounceEnabled() const { return motion_.isBounceEnabled(); }

    Layout* getInnerContainer() const { return inner_; }
    // At least the view's size; the view shows the container's top-left afterwards.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const { return inner_->getContentSize(); }
    // The inner container's bottom-left corner in the view, clamped to the scrollable range.
    void setInnerContainerPosition(const Vec2& position);
    Vec2 getInnerContainerPosition() const { return inner_->getPosition(); }

    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    // 0 is the top (left), 100 the bottom (right).
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void scrollToTop(float seconds, bool attenuated = true);
    void scrollToBottom(float seconds, bool attenuated = true);
    void scrollToLeft(float seconds, bool attenuated = true);
    void scrollToRight(float seconds, bool attenuated = true);
    void scrollToPercentVertical(float percent, float seconds, bool attenuated = true);
    void scrollToPercentHorizontal(float percent, float seconds, bool attenuated = true);

    bool isDragging() const { return dragging_; }
    bool isScrolling() const { return motion_.isMoving() || dragging_; }
    void addEventListener(ccScrollViewCallback callback) { scrollCallback_ = std::move(callback); }

    // Children live in the inner container.
    void addChild(Node* child) override { addChild(child, child ? child->getLocalZOrder() : 0); }
    void addChild(Node* child, int localZOrder) override { addChild(child, localZOrder, child ? child->getTag() : -1); }
    void addChild(Node* child, int localZOrder, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    const std::vector<Node*>& getChildren() const { return inner_->getChildren(); }
    std::size_t getChildrenCount() const { return inner_->getChildrenCount(); }
    Node* getChildByTag(int tag) const { return inner_->getChildByTag(tag); }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void update(float dt) override;
    void onEnter() override;

protected:
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
    void onSizeChanged() override;

    // Touch steps shared by the view's own touches and those its children took.
    virtual void handlePress(const Vec2& location);
    virtual void handleMove(const Vec2& location, Widget* sender);
    virtual void handleRelease(const Vec2& location);
    // After the offset moved: container position, edge and scrolling events.
    virtual void applyOffset();
    void scrollToOffset(Vec2 offset, float seconds);

    ScrollMotion motion_;
    Layout* inner_ = nullptr;
    bool dragging_ = false;   // moved past the threshold
    bool pressed_ = false;
    Vec2 pressLocation_, lastLocation_;

private:
    void dispatchScrollEvent(EventType type);
    ccScrollViewCallback scrollCallback_;
};

} // namespace engine::ui
