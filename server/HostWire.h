// The envelope that carries game frames between the host and the server over TCP
// (docs/formats/host-wire.md).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace server {

enum class EnvelopeKind : uint8_t {
    Session = 1,
    SessionOk = 2,
    Request = 3,
    HeartBeat = 4,
    Reply = 5,
};

inline constexpr uint32_t kMaxHostEnvelope = 1 + 24 + 5120;
inline constexpr uint32_t kMaxServerEnvelope = 1 + 12 + 12288;
inline constexpr uint32_t kMaxToken = 256;

std::string envelope(EnvelopeKind kind, std::string_view payload);
std::string sessionOkPayload(int64_t account, int64_t uid);

// Why a REQUEST payload is refused, or empty when it is a well-formed request frame.
std::string requestFrameFault(std::string_view frame);

} // namespace server
