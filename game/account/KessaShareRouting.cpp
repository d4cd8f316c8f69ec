// The result queues of the sharing objects and their two listeners.
#include "game/account/KessaShareRouting.h"

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Director.h"
#include "game/account/KessaShare.h"
#include "game/app/EventNames.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>

namespace KessaShareRouting {

namespace {

struct Routes {
    std::deque<KessaShare*> posts;   // nullptr: the object went away before its result
    std::deque<KessaShare*> uploads;
    engine::RefPtr<engine::EventListenerCustom> postListener;
    engine::RefPtr<engine::EventListenerCustom> uploadListener;
};

Routes& routes()
{
    static Routes state;
    return state;
}

std::deque<KessaShare*>& queue(Kind kind) { return kind == Kind::Post ? routes().posts : routes().uploads; }

// The head of the queue; nullptr when nobody waits or the waiting object is gone.
KessaShare* takeHead(Kind kind)
{
    auto& waiting = queue(kind);
    if (waiting.empty()) return nullptr;
    KessaShare* head = waiting.front();
    waiting.pop_front();
    return head;
}

// Registered again whenever the dispatcher lost the listeners (a new director).
void ensureListening()
{
    Routes& state = routes();
    if (state.postListener && state.postListener->isRegistered() && state.uploadListener &&
        state.uploadListener->isRegistered())
        return;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (state.postListener) dispatcher->removeEventListener(state.postListener.get());
    if (state.uploadListener) dispatcher->removeEventListener(state.uploadListener.get());
    state.postListener = engine::EventListenerCustom::create(EVENT_KESSA_SEND_PHOTO, [](engine::EventCustom* event) {
        const char* status = static_cast<const char*>(event->getUserData());
        if (KessaShare* share = takeHead(Kind::Post)) share->photoTelletCallback(status ? status : "");
    });
    state.uploadListener = engine::EventListenerCustom::create(EVENT_KESSA_SEND_UPS, [](engine::EventCustom* event) {
        const auto* result = static_cast<const std::pair<std::string, std::string>*>(event->getUserData());
        if (KessaShare* share = takeHead(Kind::Upload)) share->photoUpsCallback(result);
    });
    dispatcher->addEventListenerWithFixedPriority(state.postListener.get(), 1);
    dispatcher->addEventListenerWithFixedPriority(state.uploadListener.get(), 1);
}

} // namespace

void attach(KessaShare*)
{
    ensureListening();
}

void detach(KessaShare* share)
{
    Routes& state = routes();
    // Keeps the place in the queue: the host still answers that request, and its result must
    // not reach the object behind it.
    std::replace(state.posts.begin(), state.posts.end(), share, static_cast<KessaShare*>(nullptr));
    std::replace(state.uploads.begin(), state.uploads.end(), share, static_cast<KessaShare*>(nullptr));
}

void enlist(Kind kind, KessaShare* share)
{
    ensureListening();
    queue(kind).push_back(share);
}

std::size_t waiting(Kind kind) { return queue(kind).size(); }

} // namespace KessaShareRouting
