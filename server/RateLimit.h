// Counting events per key over a sliding window: how often one user may upload and the like.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace server {

class RateLimit {
public:
    // At most `limit` events per key within `windowSeconds`; a limit below 1 allows everything.
    RateLimit(int limit, int64_t windowSeconds) : _limit(limit), _window(windowSeconds) {}

    // Counts an event at `now` and answers true, or answers false (counting nothing) when the
    // key has had its limit within the window.
    bool allow(const std::string& key, int64_t now);

private:
    int _limit;
    int64_t _window;
    std::mutex _mutex;
    std::map<std::string, std::deque<int64_t>> _events;
};

} // namespace server
