// A node's own touch listener.
#include "game/room/GestureRecognizer.h"

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "game/room/GestureDelegate.h"

// Registers one touch listener on a node and passes a touch's start to the delegate, which decides
// whether to claim it. The later phases go to virtual methods that subclasses fill in. Attaching
// again replaces the listener, and the destructor removes it through the watched node, so that
// node must still be alive then.
GestureRecognizer::~GestureRecognizer() { removeListener(); }

bool GestureRecognizer::initWithNodeDelegate(engine::Node* node, GestureDelegate* delegate)
{
    if (!node) return false;
    addTouchEvent(node, delegate);
    return true;
}

void GestureRecognizer::addTouchEvent(engine::Node* node, GestureDelegate* delegate)
{
    // Must run before node_ changes, because the old listener is unregistered through the old
    // node's dispatcher.
    removeListener();
    node_ = node;
    delegate_ = delegate;
    listener_ = engine::EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    // The callbacks hold no reference: the listener is removed before the recognizer goes.
    listener_->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    node->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), node);
}

bool GestureRecognizer::onTouchBegan(engine::Touch* touch, engine::Event* event)
{
    // Without a delegate the touch is left unclaimed.
    return isForNode(event) && delegate_ && delegate_->onTouchBegan(touch, event);
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (listener_) listener_->setEnabled(enabled);
}

void GestureRecognizer::removeListener()
{
    if (!listener_) return;
    // Cleared first, so a listener still referenced elsewhere cannot call into a destroyed
    // recognizer.
    listener_->onTouchBegan = nullptr;
    listener_->onTouchMoved = nullptr;
    listener_->onTouchEnded = nullptr;
    listener_->onTouchCancelled = nullptr;
    if (node_) node_->getEventDispatcher()->removeEventListener(listener_.get());
    listener_.reset();
}

bool GestureRecognizer::isForNode(engine::Event* event) const
{
    return event && event->getCurrentTarget() == node_;
}
