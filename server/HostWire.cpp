// The envelope that carries game frames between the host and the server.
#include "server/HostWire.h"

#include "server/GameService.h"

namespace server {

namespace {

// Builds the length-prefixed envelopes and checks the request frames they carry. Numbers travel as
// big-endian 32-bit words: the builders write them with putWord, and requestFrameFault reads them
// back with word. No state is kept between calls.
void putWord(std::string& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(v >> shift));
}

uint32_t word(std::string_view s, size_t at)
{
    const auto* b = reinterpret_cast<const uint8_t*>(s.data() + at);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

} // namespace

std::string envelope(EnvelopeKind kind, std::string_view payload)
{
    std::string out;
    out.reserve(5 + payload.size());
    // The length counts the kind byte but not itself: a 16-byte payload gives a length word of 17
    // and 21 bytes in all.
    putWord(out, static_cast<uint32_t>(1 + payload.size()));
    out.push_back(static_cast<char>(kind));
    out.append(payload);
    return out;
}

std::string sessionOkPayload(int64_t account, int64_t uid)
{
    std::string out;
    putWord(out, static_cast<uint32_t>(static_cast<uint64_t>(account) >> 32));
    putWord(out, static_cast<uint32_t>(account));
    putWord(out, static_cast<uint32_t>(static_cast<uint64_t>(uid) >> 32));
    putWord(out, static_cast<uint32_t>(uid));
    return out;
}

std::string requestFrameFault(std::string_view frame)
{
    if (frame.size() < kRequestHeaderSize)
        return "frame of " + std::to_string(frame.size()) + " bytes is shorter than its header";
    if (frame.size() > kRequestHeaderSize + kMaxRequestBody)
        return "frame of " + std::to_string(frame.size()) + " bytes is longer than 24 + 5120";
    // word checks no bounds; the header-size test above is what makes offsets 0, 4 and 8 readable.
    if (word(frame, 0) != frame.size())
        return "length word " + std::to_string(word(frame, 0)) + " for a frame of " + std::to_string(frame.size());
    if (word(frame, 4) != 23456 || word(frame, 8) != 12345)
        return "fixed header words are wrong";
    return {};
}

} // namespace server
