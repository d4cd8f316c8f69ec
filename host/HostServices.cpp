// The installed host services.
#include "host/HostServices.h"

namespace host {

namespace {
HostServices* installed = nullptr;
}

HostServices* services()
{
    return installed;
}

void setServices(HostServices* services)
{
    installed = services;
}

} // namespace host
