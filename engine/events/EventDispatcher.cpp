// Listener registry and delivery. Delivery walks a copy of the ordered list holding references,
// so handlers may add or remove listeners freely; removed ones are skipped through their flag.
#include "engine/events/EventDispatcher.h"

#include "engine/base/Log.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <unordered_map>

namespace engine {

namespace {

// Numbers every visible node in drawing order; a higher number is further to the front.
void numberVisibleNodes(Node* node, int& counter, std::unordered_map<const Node*, int>& order)
{
    // A hidden node ends the walk, so its whole subtree stays without numbers.
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    std::size_t i = 0;
    // Relies on the children being sorted by local z order. With leaf children at −1, 0 and 2 and
    // the counter at 0, the first child gets 0, the node itself 1 and the others 2 and 3.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        numberVisibleNodes(children[i], counter, order);
    }
    order[node] = counter++;
    for (; i < children.size(); ++i) numberVisibleNodes(children[i], counter, order);
}

} // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher()
{
    removeAllEventListeners();
}

void EventDispatcher::addListener(EventListener* listener)
{
    // Shared last step of both add functions. It clears any pause left from an earlier
    // registration and gives a fresh order number, so a listener added again goes behind those of
    // equal fixed priority.
    listener->registered_ = true;
    listener->paused_ = false;
    listener->order_ = nextOrder_++;
    listeners_[listener->getListenerId()].emplace_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    // A listener can be registered only once; to change its priority or node, remove it first.
    if (!listener || listener->registered_) return;
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    listener->fixedPriority_ = fixedPriority;
    listener->node_ = nullptr;
    addListener(listener);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (!listener || !node || listener->registered_) return;
    listener->fixedPriority_ = 0;
    listener->node_ = node;
    addListener(listener);
    // Must follow addListener, which clears the flag. A listener on a node that is not running
    // waits until it is resumed.
    listener->paused_ = !node->isRunning();
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, std::move(callback));
    // Priority 1 places these after the scene-graph listeners.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (!listener || !listener->registered_) return;
    auto it = listeners_.find(listener->getListenerId());
    if (it == listeners_.end()) return;
    // The flag is what makes a dispatch already under way skip this listener, since its copied
    // list still contains it.
    listener->registered_ = false;
    listener->node_ = nullptr;
    // Erasing may release the last reference; an ongoing dispatch holds its own.
    RefPtr<EventListener> keep(listener);
    std::erase_if(it->second, [listener](const auto& l) { return l.get() == listener; });
    // Drops the map entry with its last listener, so callers must not keep iterating over a list
    // or the map while removing.
    if (it->second.empty()) listeners_.erase(it);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName)
{
    auto it = listeners_.find(eventName);
    if (it == listeners_.end()) return;
    // Works on a copy because each removal changes the stored list and may erase it.
    ListenerList list = it->second;
    for (auto& listener : list) {
        // The map also holds touch listeners under their own ids, and those are left alone.
        if (listener->getType() == EventListener::Type::CUSTOM) removeEventListener(listener.get());
    }
}

void EventDispatcher::forEachListenerOf(Node* node, bool recursive, const std::function<void(EventListener*)>& action)
{
    // Matches are gathered first and acted on afterwards, because the action may remove listeners
    // and so change the map being walked. The references keep them alive until then.
    std::vector<RefPtr<EventListener>> matching;
    for (auto& [id, list] : listeners_) {
        for (auto& listener : list) {
            if (listener->node_ == node) matching.push_back(listener);
        }
    }
    for (auto& listener : matching) action(listener.get());
    if (recursive) {
        for (Node* child : node->getChildren()) forEachListenerOf(child, true, action);
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive)
{
    forEachListenerOf(node, recursive, [this](EventListener* l) { removeEventListener(l); });
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive)
{
    forEachListenerOf(node, recursive, [](EventListener* l) { l->paused_ = true; });
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive)
{
    forEachListenerOf(node, recursive, [](EventListener* l) { l->paused_ = false; });
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type)
{
    // Collected first for the same reason as in forEachListenerOf.
    std::vector<RefPtr<EventListener>> matching;
    for (auto& [id, list] : listeners_) {
        for (auto& listener : list) {
            if (listener->getType() == type) matching.push_back(listener);
        }
    }
    for (auto& listener : matching) removeEventListener(listener.get());
}

void EventDispatcher::removeAllEventListeners()
{
    // Holding every listener here lets the flags be cleared before the map lets go. Listeners kept
    // alive elsewhere then count as unregistered and can be added again.
    std::vector<RefPtr<EventListener>> all;
    for (auto& [id, list] : listeners_) all.insert(all.end(), list.begin(), list.end());
    for (auto& listener : all) {
        listener->registered_ = false;
        listener->node_ = nullptr;
    }
    listeners_.clear();
}

bool EventDispatcher::hasEventListener(const std::string& listenerId) const
{
    auto it = listeners_.find(listenerId);
    // Paused and disabled listeners count too.
    return it != listeners_.end() && !it->second.empty();
}

// Returns a sorted copy of the listeners for one id. The order is worked out on every call, so
// changes in z order or visibility take effect with the next event.
EventDispatcher::ListenerList EventDispatcher::orderedListeners(const std::string& listenerId,
                                                                bool visibleOnly) const
{
    auto it = listeners_.find(listenerId);
    if (it == listeners_.end()) return {};
    ListenerList list = it->second;

    std::unordered_map<const Node*, int> order;
    // Walking the scene is skipped when only fixed-priority listeners are present.
    bool anyNode = std::any_of(list.begin(), list.end(), [](const auto& l) { return l->node_ != nullptr; });
    if (anyNode && rootsProvider_) {
        int counter = 0;
        // One counter runs through all roots, so nodes of a later root count as further to the
        // front.
        for (Node* root : rootsProvider_()) numberVisibleNodes(root, counter, order);
    }
    auto frontness = [&order](const EventListener* l) {
        auto found = order.find(l->node_);
        // −1 stands for a node the walk did not reach: hidden, under a hidden parent or outside
        // the roots.
        return found == order.end() ? -1 : found->second;
    };
    if (visibleOnly) {
        std::erase_if(list, [&](const auto& l) { return l->node_ && frontness(l.get()) < 0; });
    }
    // Group: negative fixed, scene graph, positive fixed.
    auto group = [](const EventListener* l) { return l->node_ ? 1 : (l->fixedPriority_ < 0 ? 0 : 2); };
    // For example, fixed −5 comes before fixed −1, then nodes from front to back, then fixed 1
    // before fixed 2. Listeners on the same node compare equal, and the stable sort keeps them in
    // the order they were added.
    std::stable_sort(list.begin(), list.end(), [&](const auto& x, const auto& y) {
        int gx = group(x.get()), gy = group(y.get());
        if (gx != gy) return gx < gy;
        if (gx == 1) return frontness(x.get()) > frontness(y.get());
        if (x->fixedPriority_ != y->fixedPriority_) return x->fixedPriority_ < y->fixedPriority_;
        return x->order_ < y->order_;
    });
    return list;
}

bool EventDispatcher::isDeliverable(const EventListener* listener) const
{
    // Asked again right before each call, because an earlier handler may have removed, disabled or
    // paused this listener.
    if (!listener->registered_ || !listener->isEnabled() || listener->paused_) return false;
    return !listener->node_ || listener->node_->isRunning();
}

void EventDispatcher::dispatchEvent(Event* event)
{
    if (!enabled_ || !event) return;
    // The type tag alone selects the cast, so it must match the event's real class.
    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouch(static_cast<EventTouch*>(event));
    } else {
        dispatchCustom(static_cast<EventCustom*>(event));
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData)
{
    // The event lives on the stack and is gone when this returns; delivery is complete by then.
    EventCustom event(eventName, userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchCustom(EventCustom* event)
{
    // Custom events also reach listeners on hidden nodes, as long as the node is running.
    ListenerList list = orderedListeners(event->getEventName(), false);
    for (auto& listener : list) {
        if (!isDeliverable(listener.get())) continue;
        // Keeps the node alive through the callback, which may remove it from the scene.
        RefPtr<Node> node(listener->node_);
        event->setCurrentTarget(node.get());
        static_cast<EventListenerCustom*>(listener.get())->onEvent(event);
        if (event->isStopped()) break;
    }
    // Cleared so that no target remains on the event after delivery.
    event->setCurrentTarget(nullptr);
}

// Delivers in two rounds. Each touch is first offered to the one-by-one listeners from front to
// back, and whatever none of them swallowed then goes as a group to the all-at-once listeners.
void EventDispatcher::dispatchTouch(EventTouch* event)
{
    using Code = EventTouch::EventCode;
    const Code code = event->getEventCode();
    std::vector<Touch*> unclaimed;

    // A touch that has begun goes on to its claimers even if their node is hidden meanwhile.
    ListenerList oneByOne = orderedListeners(EventListenerTouchOneByOne::LISTENER_ID, code == Code::BEGAN);
    for (Touch* touch : event->getTouches()) {
        bool swallowed = false;
        for (auto& entry : oneByOne) {
            auto* listener = static_cast<EventListenerTouchOneByOne*>(entry.get());
            if (!isDeliverable(listener)) continue;
            RefPtr<Node> node(listener->node_);
            event->setCurrentTarget(node.get());
            if (code == Code::BEGAN) {
                if (!listener->onTouchBegan) continue;
                bool claimed = listener->onTouchBegan(touch, event);
                // The callback may have removed its own listener, in which case no claim is stored
                // and the touch goes on to the next one.
                if (claimed && listener->registered_) {
                    listener->claimed_.insert(touch);
                    // A claim without swallowing lets listeners further back claim the same touch
                    // too.
                    swallowed = listener->swallow_;
                }
            } else if (listener->claimed_.count(touch)) {
                // Only listeners that claimed the touch at its start hear of its later phases, and
                // a swallowing one hides each phase from those behind it.
                swallowed = listener->swallow_;
                // ENDED and CANCELLED finish the claim before the callback runs, so the handler
                // already sees it gone.
                if (code != Code::MOVED) listener->claimed_.erase(touch);
                auto& callback = code == Code::MOVED   ? listener->onTouchMoved
                                 : code == Code::ENDED ? listener->onTouchEnded
                                                       : listener->onTouchCancelled;
                if (callback) callback(touch, event);
            }
            if (swallowed || event->isStopped()) break;
        }
        // Claims of listeners that were removed or skipped must not outlive the touch.
        if (code == Code::ENDED || code == Code::CANCELLED) {
            for (auto& entry : oneByOne) static_cast<EventListenerTouchOneByOne*>(entry.get())->claimed_.erase(touch);
        }
        // Touches claimed without swallowing are passed on as well. If touches A and B arrive and
        // only A is swallowed, the second round gets just B.
        if (!swallowed) unclaimed.push_back(touch);
        if (event->isStopped()) break;
    }

    if (!unclaimed.empty() && !event->isStopped()) {
        // Sorted only now, so changes made by the first round's handlers are taken into account.
        ListenerList allAtOnce = orderedListeners(EventListenerTouchAllAtOnce::LISTENER_ID, code == Code::BEGAN);
        for (auto& entry : allAtOnce) {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(entry.get());
            if (!isDeliverable(listener)) continue;
            RefPtr<Node> node(listener->node_);
            event->setCurrentTarget(node.get());
            auto& callback = code == Code::BEGAN   ? listener->onTouchesBegan
                             : code == Code::MOVED ? listener->onTouchesMoved
                             : code == Code::ENDED ? listener->onTouchesEnded
                                                   : listener->onTouchesCancelled;
            // All remaining touches arrive in one call per listener, and nothing is claimed here:
            // each phase goes to whichever listeners can receive it at that moment.
            if (callback) callback(unclaimed, event);
            if (event->isStopped()) break;
        }
    }
    event->setCurrentTarget(nullptr);
}

} // namespace engine
