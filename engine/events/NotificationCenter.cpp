// Observer list; posting walks a copy so handlers may change the list.
#include "engine/events/NotificationCenter.h"

#include <algorithm>

namespace engine {

namespace {
// Keeps observers in one list and, on a post, calls those whose name and object match, before the
// post returns. Removal both marks an observer and erases it from the list: the mark reaches a
// post already running, because its copy of the list shares the same Observer objects. The
// instance is made on first use, and again if asked for after it was destroyed.
NotificationCenter* instance = nullptr;
} // namespace

NotificationCenter* NotificationCenter::getInstance()
{
    if (!instance) instance = new NotificationCenter();
    return instance;
}

void NotificationCenter::destroyInstance()
{
    delete instance;
    instance = nullptr;
}

void NotificationCenter::addObserver(Ref* target, Handler handler, const std::string& name, Ref* object)
{
    // The object plays no part in this check: a second add with the same target and name but
    // another object is ignored, and the first handler stays.
    if (hasObserver(target, name)) return; // one observer per target and name
    observers_.push_back(std::make_shared<Observer>(Observer{target, std::move(handler), name, object}));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name)
{
    for (auto& observer : observers_) {
        if (observer->target == target && observer->name == name) observer->removed = true;
    }
    std::erase_if(observers_, [](const auto& o) { return o->removed; });
}

int NotificationCenter::removeAllObservers(Ref* target)
{
    int count = 0;
    for (auto& observer : observers_) {
        if (observer->target == target) {
            observer->removed = true;
            ++count;
        }
    }
    std::erase_if(observers_, [](const auto& o) { return o->removed; });
    return count;
}

bool NotificationCenter::hasObserver(Ref* target, const std::string& name) const
{
    return std::any_of(observers_.begin(), observers_.end(),
                       [&](const auto& o) { return o->target == target && o->name == name; });
}

void NotificationCenter::postNotification(const std::string& name, Ref* object)
{
    auto observers = observers_;
    for (auto& observer : observers) {
        if (observer->removed || observer->name != name) continue;
        // An observer added without an object hears every post of its name.
        if (observer->object && observer->object != object) continue;
        Handler handler = observer->handler; // the handler may remove its own observer
        handler(object);
    }
}

} // namespace engine
