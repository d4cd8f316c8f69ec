// Delivers custom and touch events to listeners in priority order, synchronously.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/events/Event.h"
#include "engine/events/EventListener.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class EventListenerCustom;

// Order of delivery: fixed priorities below 0 (lowest first), then scene-graph listeners
// (front-most node first), then fixed priorities above 0; equals keep their order of addition.
// A scene-graph listener only hears while its node is running; for touches its node and every
// ancestor must also be visible and inside the running scene or the notification node.
//
// Listeners may be added and removed from inside a handler: a removed listener hears nothing
// more, even later in the same dispatch, and is released once the dispatch has finished; an
// added one hears from the next dispatch on.
class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // Returns the roots of the scene graph back to front (the running scene, then the
    // notification node). The director installs it.
    using RootsProvider = std::function<std::vector<Node*>()>;
    void setSceneGraphRootsProvider(RootsProvider provider) { rootsProvider_ = std::move(provider); }

    // fixedPriority must not be 0 (0 marks scene-graph listeners).
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // A custom listener with fixed priority 1.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);

    void removeEventListener(EventListener* listener);
    void removeCustomEventListeners(const std::string& eventName);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeEventListenersForType(EventListener::Type type);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    bool hasEventListener(const std::string& listenerId) const;

    // While disabled nothing is delivered.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

private:
    using ListenerList = std::vector<RefPtr<EventListener>>;

    void addListener(EventListener* listener);
    // The listeners of one id in delivery order. With `visibleOnly` scene-graph listeners
    // outside the visible graph are left out; otherwise they come after the visible ones.
    ListenerList orderedListeners(const std::string& listenerId, bool visibleOnly) const;
    bool isDeliverable(const EventListener* listener) const;
    void dispatchCustom(EventCustom* event);
    void dispatchTouch(EventTouch* event);
    void forEachListenerOf(Node* node, bool recursive, const std::function<void(EventListener*)>& action);

    std::unordered_map<std::string, ListenerList> listeners_;
    RootsProvider rootsProvider_;
    unsigned long nextOrder_ = 0;
    bool enabled_ = true;
};

} // namespace engine
