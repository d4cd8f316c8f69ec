// Hands outgoing game frames to the host's network manager under a command name.
#pragma once

#include <cstdint>

// The host service name of the game channel, carried by every request and reply frame.
inline constexpr const char* kGameChannelName = "lc.network.util";

// Copies the frame for the host; success or failure comes back later as a reply or a host error.
void sendNexoRequest(const char* data, uint32_t length, int32_t command, const char* name);

// The send function the host bridge registers with SocketProxy: the game channel.
void nexoSendCallback(const char* data, uint32_t length, int32_t command);
