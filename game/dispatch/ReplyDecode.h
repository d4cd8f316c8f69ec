// The shape every reply handler shares: host error, decode, refusal, state change, event.
#pragma once

#include "engine/base/MainThread.h"
#include "game/dispatch/ProtocolData.h"
#include "game/dispatch/ResponseDispatcher.h"
#include "game/protocol/codec/PaxException.h"
#include "game/protocol/codec/PaxInputStream.h"

#include <utility>

// Decodes the body into `reply` (reset to its defaults first); false on any decoding failure.
template <typename Reply>
bool decodeReply(const ProtocolData& data, Reply& reply)
{
    try {
        zolt::PaxInputStream<> is(data.body(), data.bodyLength);
        reply.readFrom(is);
        return true;
    } catch (...) {
        return false;
    }
}

// A host error posts (-1, error); a body that does not decode or a non-zero result posts
// (-1, 0); otherwise `apply` changes the state and (0, 0) is posted. Decoding finishes before
// anything is applied, so a broken reply changes nothing.
// Both handlers below share this: it posts the failure itself, so a false return only
// tells the caller to stop.
template <typename Reply>
bool decodeSuccessfulReply(const ProtocolData& data, int error, const char* event, Reply& reply)
{
    if (error != 0) {
        ResponseDispatcher::notify(event, {-1, error, data.extra});
        return false;
    }
    if (!decodeReply(data, reply) || reply.result != 0) {
        ResponseDispatcher::notify(event, {-1, 0, data.extra});
        return false;
    }
    return true;
}

template <typename Reply, typename Apply>
void handleReply(const ProtocolData& data, int error, const char* event, Apply&& apply)
{
    Reply reply;
    if (!decodeSuccessfulReply(data, error, event, reply)) return;
    apply(reply);
    ResponseDispatcher::notify(event, {0, 0, data.extra});
}

template <typename Reply>
void handleReply(const ProtocolData& data, int error, const char* event)
{
    handleReply<Reply>(data, error, event, [](const Reply&) {});
}

// The same, with the state change and the success event moved to the main thread together
// (one frame later); failures are posted at once.
template <typename Reply, typename Apply>
void handleReplyOnMainThread(const ProtocolData& data, int error, const char* event, Apply apply)
{
    Reply reply;
    if (!decodeSuccessfulReply(data, error, event, reply)) return;
    const ResponseInfo info{0, 0, data.extra};
    engine::runOnMainThread([reply = std::move(reply), apply = std::move(apply), info, event] {
        apply(reply);
        ResponseDispatcher::notify(event, info);
    });
}
