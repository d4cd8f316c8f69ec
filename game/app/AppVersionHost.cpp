// The version code as the host reports it.
#include "game/app/AppVersionHost.h"

#include "host/HostServices.h"

int AppVersionHost::getVersion()
{
    host::HostServices* services = host::services();
    return services ? services->getAppVersionCode() : -1;
}
