// Base of every listener: its kind, enabled flag and registration state.
#pragma once

#include "engine/base/Ref.h"

#include <string>

namespace engine {

class Event;
class Node;

class EventListener : public Ref {
public:
    enum class Type { CUSTOM, TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE };

    Type getType() const { return type_; }
    // Custom listeners are keyed by event name, touch listeners by their kind.
    const std::string& getListenerId() const { return listenerId_; }

    // A disabled listener stays registered and receives nothing.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isRegistered() const { return registered_; }

    int getFixedPriority() const { return fixedPriority_; }
    // The node for scene-graph priority; nullptr for fixed priority.
    Node* getAssociatedNode() const { return node_; }

protected:
    EventListener(Type type, std::string listenerId) : type_(type), listenerId_(std::move(listenerId)) {}

private:
    friend class EventDispatcher;

    Type type_;
    std::string listenerId_;
    bool enabled_ = true;
    bool registered_ = false;
    bool paused_ = false;
    int fixedPriority_ = 0;
    Node* node_ = nullptr;
    unsigned long order_ = 0;
};

} // namespace engine
