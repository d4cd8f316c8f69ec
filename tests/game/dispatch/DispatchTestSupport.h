// Reply frames made from the protocol's own records, and a recorder of the events they raise.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Director.h"
#include "game/protocol/RequestEncoder.h"
#include "game/protocol/ResponseInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dispatch_test {

// Turns reply records into the byte frames that the host bridge receives, and records the events
// that follow. `replyFrame()` encodes the body and `frameOf()` puts three words, high byte first,
// in front of it. An `EventRecorder` has to exist before the frame is delivered, since it sees
// only what is dispatched during its lifetime.
inline void putWord(std::vector<uint8_t>& out, uint32_t word)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

inline std::vector<uint8_t> frameOf(int32_t command, const std::vector<char>& body, uint32_t storedWord = 0)
{
    std::vector<uint8_t> frame;
    // The length word counts the 12 header bytes as well, so a frame with an empty body says 12.
    putWord(frame, static_cast<uint32_t>(12 + body.size()));
    putWord(frame, storedWord);
    putWord(frame, static_cast<uint32_t>(command));
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

template <typename Reply>
std::vector<char> bodyOf(const Reply& reply)
{
    std::vector<char> body;
    std::string failure;
    encodeGrowingRequest(reply, 1024, 1024, 1 << 20, body, failure);
    return body;
}

template <typename Reply>
std::vector<uint8_t> replyFrame(const Reply& reply)
{
    return frameOf(Reply::kCommand, bodyOf(reply));
}

// Every event of the names given, in order, with a copy of its ResponseInfo.
class EventRecorder {
public:
    struct Seen {
        std::string name;
        ResponseInfo info;
        // Tells an event that came without data from one that carried a default ResponseInfo, as
        // `info` looks the same in both cases.
        bool hadInfo;
    };

    explicit EventRecorder(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            // The callback holds `this`, so the recorder must stay at one address while it
            // listens. The name is captured by value because the callback runs after the loop has
            // ended.
            auto* listener = engine::EventListenerCustom::create(name, [this, name](engine::EventCustom* event) {
                const auto* info = static_cast<const ResponseInfo*>(event->getUserData());
                seen.push_back({name, info ? *info : ResponseInfo{}, info != nullptr});
            });
            listeners_.emplace_back(listener);
            engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        }
    }
    // Without the removal, a later event would call back into a recorder that no longer exists.
    ~EventRecorder()
    {
        for (auto& listener : listeners_)
            engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener.get());
    }

    std::vector<Seen> seen;

private:
    std::vector<engine::RefPtr<engine::EventListenerCustom>> listeners_;
};

} // namespace dispatch_test
