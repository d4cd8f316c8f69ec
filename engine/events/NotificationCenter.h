// Observers by name: a target's handler gets the posted object.
#pragma once

#include "engine/base/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Targets and objects are not retained; an observer removes itself before it dies. An
// observer added with an object hears only notifications posted with that object.
//
// Posting is re-entrant: a handler may post, add or remove observers. A removed observer hears
// nothing more, even later in the same post; an added one hears from the next post on.
class NotificationCenter {
public:
    using Handler = std::function<void(Ref*)>;

    static NotificationCenter* getInstance();
    static void destroyInstance();

    void addObserver(Ref* target, Handler handler, const std::string& name, Ref* object = nullptr);
    template <typename T>
    void addObserver(T* target, void (T::*handler)(Ref*), const std::string& name, Ref* object = nullptr)
    {
        addObserver(target, [target, handler](Ref* posted) { (target->*handler)(posted); }, name, object);
    }
    void removeObserver(Ref* target, const std::string& name);
    // Returns how many observers were removed.
    int removeAllObservers(Ref* target);
    bool hasObserver(Ref* target, const std::string& name) const;

    void postNotification(const std::string& name, Ref* object = nullptr);

private:
    struct Observer {
        Ref* target;
        Handler handler;
        std::string name;
        Ref* object;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Observer>> observers_;
};

} // namespace engine
