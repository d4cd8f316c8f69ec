// Base of every widget: touch handling with callbacks, hit test, tags, size and layout parameter.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/scene/Node.h"
#include "engine/ui/LayoutParameter.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine::ui {

// A widget takes a touch when it is touch enabled, enabled, visible with all its ancestors,
// and the touch begins inside it (and inside every clipping ancestor). It then swallows the
// touch (unless told not to) and reports began, moved, and at the release either ended (the
// release is inside) or cancelled (outside, or taken over by a scrolling parent).
class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using ccWidgetTouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ccWidgetClickCallback = std::function<void(Ref* sender)>;

    static Widget* create();
    bool init() override;
    ~Widget() override;

    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallowTouches_; }
    // A disabled widget takes no touches and shows its disabled look.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    void addTouchEventListener(ccWidgetTouchCallback callback) { touchCallback_ = std::move(callback); }
    void addClickEventListener(ccWidgetClickCallback callback) { clickCallback_ = std::move(callback); }

    // `worldPoint` lies inside the widget's rectangle.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // The widget and every ancestor are visible.
    bool isAncestorsVisible() const;
    // Inside every clipping ancestor.
    bool isClippingParentContainsPoint(const Vec2& worldPoint) const;

    const Vec2& getTouchBeganPosition() const { return touchBeganPosition_; }
    const Vec2& getTouchMovePosition() const { return touchMovePosition_; }
    const Vec2& getTouchEndPosition() const { return touchEndPosition_; }

    // Size: the content size. Containers lay their children out again when it changes.
    virtual void setSize(const Size& size) { setContentSize(size); }
    const Size& getSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;
    // Size follows the parent's by these fractions (laid out by the parent).
    void setSizePercent(std::optional<Vec2> percent) { sizePercent_ = percent; }
    const std::optional<Vec2>& getSizePercent() const { return sizePercent_; }
    // The anchor's world position; a corner is convertToWorldSpace of that corner.
    Vec2 getWorldPosition() const { return convertToWorldSpaceAR(Vec2::ZERO); }

    void setLayoutParameter(const LayoutParameter& parameter);
    const LayoutParameter& getLayoutParameter() const { return layoutParameter_; }

    // Descendant lookups, depth first in child order (this widget included).
    Widget* seekWidgetByTag(int tag);
    Widget* seekWidgetByName(const std::string& name);
    static Widget* seekWidgetByTag(Widget* root, int tag) { return root ? root->seekWidgetByTag(tag) : nullptr; }
    static Widget* seekWidgetByName(Widget* root, const std::string& name)
    {
        return root ? root->seekWidgetByName(name) : nullptr;
    }
    // The nearest ancestor that is a widget.
    Widget* getWidgetParent() const;

    // Protected children are drawn with the widget (after its own drawing, before its
    // children) but are not among its children.
    void addProtectedChild(Node* child, int localZOrder = 0, int tag = INVALID_TAG);
    void removeProtectedChild(Node* child);
    Node* getProtectedChildByTag(int tag) const;
    const std::vector<RefPtr<Node>>& getProtectedChildren() const { return protectedChildren_; }

    // A scrolling parent ends a child's press: the child reports cancelled at the release.
    void cancelPress();

    // Touch hooks of the widget's listener; subclasses extend them and call the base.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
    void onEnter() override;
    void onExit() override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;

    // Clipping to the widget's rectangle (layouts and scroll views).
    virtual void setClippingEnabled(bool enabled) { clippingEnabled_ = enabled; }
    bool isClippingEnabled() const { return clippingEnabled_; }

protected:
    // A scrolling ancestor hears the touches its descendants took.
    virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {}
    void propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch);

    virtual void onSizeChanged() {}
    virtual void onPressStateChanged() {}
    void pushDownEvent();
    void moveEvent();
    virtual void releaseUpEvent();
    void cancelUpEvent();

    // The picture of the widget in local space; drawn before the protected children.
    Color4B drawColor() const;

private:
    void updateListener();

    bool touchEnabled_ = false;
    bool swallowTouches_ = true;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool pressCancelled_ = false;
    bool clippingEnabled_ = false;
    Vec2 touchBeganPosition_, touchMovePosition_, touchEndPosition_;
    std::optional<Vec2> sizePercent_;
    LayoutParameter layoutParameter_;
    ccWidgetTouchCallback touchCallback_;
    ccWidgetClickCallback clickCallback_;
    RefPtr<EventListenerTouchOneByOne> touchListener_;
    std::vector<RefPtr<Node>> protectedChildren_;
};

} // namespace engine::ui
