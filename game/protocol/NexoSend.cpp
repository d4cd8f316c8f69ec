// The game channel's way out to the host services.
#include "game/protocol/NexoSend.h"

#include "engine/base/Log.h"
#include "host/HostServices.h"

#include <vector>

// Copies the finished frame into a byte vector and hands it to the host services under a service
// name and command. With no host, the request is logged and dropped, and the caller gets no sign.
void sendNexoRequest(const char* data, uint32_t length, int32_t command, const char* name)
{
    host::HostServices* services = host::services();
    if (!services) {
        engine::log("sendNexoRequest: no host, command %d dropped", command);
        return;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    services->sendData(std::vector<uint8_t>(bytes, bytes + length), name, command);
}

void nexoSendCallback(const char* data, uint32_t length, int32_t command)
{
    sendNexoRequest(data, length, command, kGameChannelName);
}
