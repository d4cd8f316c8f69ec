// A node's own touch listener, handing its touches to a gesture delegate.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/events/EventListenerTouch.h"

namespace engine {
class Node;
}
class GestureDelegate;

// The watched node is not retained (it normally owns the recognizer), nor is the delegate.
// The listener goes with the node's scene-graph priority and swallows what it claims, so a
// touch taken by a node never reaches the layers under it.
class GestureRecognizer : public engine::Ref {
public:
    ~GestureRecognizer() override;

    virtual bool initWithNodeDelegate(engine::Node* node, GestureDelegate* delegate);
    virtual void addTouchEvent(engine::Node* node, GestureDelegate* delegate);
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event) {}
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event) {}
    virtual void onTouchCancelled(engine::Touch* touch, engine::Event* event) {}

    engine::Node* getNode() const { return node_; }
    GestureDelegate* getDelegate() const { return delegate_; }
    void setEnabled(bool enabled);

protected:
    // Unregisters the listener; nothing is heard afterwards.
    void removeListener();
    // Whether the event is being delivered for the watched node.
    bool isForNode(engine::Event* event) const;

    engine::Node* node_ = nullptr;
    GestureDelegate* delegate_ = nullptr;
    engine::RefPtr<engine::EventListenerTouchOneByOne> listener_;
};
