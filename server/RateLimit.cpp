// Sliding-window counts.
#include "server/RateLimit.h"

namespace server {

bool RateLimit::allow(const std::string& key, int64_t now)
{
    if (_limit < 1)
        return true;
    std::lock_guard lock(_mutex);
    // Keys whose events have all aged out are dropped, so the map stays as small as the traffic.
    for (auto it = _events.begin(); it != _events.end();) {
        while (!it->second.empty() && it->second.front() <= now - _window)
            it->second.pop_front();
        it = it->second.empty() && it->first != key ? _events.erase(it) : std::next(it);
    }
    auto& events = _events[key];
    if (static_cast<int>(events.size()) >= _limit)
        return false;
    events.push_back(now);
    return true;
}

} // namespace server
