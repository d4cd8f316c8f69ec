// Keeping a reply body within the 12288 bytes the client accepts.
#pragma once

#include "game/protocol/codec/PaxPdu.h"

#include <cstdint>
#include <string>
#include <vector>

namespace server {

inline constexpr uint32_t kMaxReplyBody = 12288;

// The encoded body of a reply, or an empty string when it does not fit.
template <typename Reply>
bool encodeBody(const Reply& reply, std::string& out)
{
    out.resize(kMaxReplyBody);
    uint32_t len = kMaxReplyBody;
    if (zolt::paxPack(reply, out.data(), len, nullptr) != zolt::kPduOk) {
        out.clear();
        return false;
    }
    out.resize(len);
    return true;
}

// Shortens list, a member of reply ordered newest first, to the longest front part with which
// reply fits; returns how many entries were dropped.
template <typename Reply, typename T>
size_t fitNewest(const Reply& reply, std::vector<T>& list)
{
    std::string scratch;
    if (encodeBody(reply, scratch))
        return 0;
    const size_t full = list.size();
    std::vector<T> all = std::move(list);
    size_t lo = 0, hi = full; // lo always fits, hi does not
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        list.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(mid));
        if (encodeBody(reply, scratch))
            lo = mid;
        else
            hi = mid;
    }
    list.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(lo));
    return full - lo;
}

} // namespace server
