// Encodes a request record's fields into a body, in a fixed buffer or in one that grows.
#pragma once

#include "game/protocol/codec/BufferWriterBuff.h"
#include "game/protocol/codec/PaxException.h"
#include "game/protocol/codec/PaxOutputStream.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes the record at top level into body, which holds capacity bytes; false (with the
// reason) when the record does not fit or cannot be encoded.
template <typename Request>
bool encodeRequest(const Request& request, char* body, uint32_t capacity, uint32_t& length, std::string& failure)
{
    try {
        zolt::PaxOutputStream<zolt::BufferWriterBuff> os(zolt::BufferWriterBuff(body, capacity));
        request.writeTo(os);
        length = os.getWriter().getLength();
        return true;
    } catch (const zolt::PaxException& e) {
        failure = e.what();
        return false;
    }
}

// Starts with initial bytes and, each time the writer is full, encodes again from the start in
// a buffer step bytes larger. It stops growing past limit: a body that large could not be sent.
template <typename Request>
bool encodeGrowingRequest(const Request& request, uint32_t initial, uint32_t step, uint32_t limit,
                          std::vector<char>& body, std::string& failure)
{
    for (uint32_t capacity = initial;; capacity += step) {
        body.assign(capacity, 0);
        try {
            zolt::PaxOutputStream<zolt::BufferWriterBuff> os(zolt::BufferWriterBuff(body.data(), capacity));
            request.writeTo(os);
            body.resize(os.getWriter().getLength());
            return true;
        } catch (const zolt::PaxNotEnoughBuff&) {
            if (capacity >= limit) {
                failure = "body larger than " + std::to_string(limit) + " bytes";
                return false;
            }
        } catch (const zolt::PaxException& e) {
            failure = e.what();
            return false;
        }
    }
}
