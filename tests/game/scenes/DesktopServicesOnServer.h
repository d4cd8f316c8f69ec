// The desktop host's services wired to a running development server on this machine.
#pragma once

#include "host/desktop/DesktopHostServices.h"
#include "tests/support/ServerProcess.h"

#include <memory>
#include <string>

namespace lumicot::test {

// The session token goes to `tokenFile` (the test's own folder) so one test's sign-in never
// carries over into the next.
inline std::unique_ptr<host::DesktopHostServices> desktopServicesOn(const ServerProcess& server,
                                                                    const std::string& tokenFile)
{
    host::DesktopNetwork::Settings settings;
    settings.address.host = "127.0.0.1";
    settings.address.httpPort = server.httpPort();
    settings.address.gamePort = server.gamePort();
    settings.tokenFile = tokenFile;
    auto services = std::make_unique<host::DesktopHostServices>();
    services->attachNetwork(std::make_unique<host::DesktopNetwork>(settings, host::DesktopNetwork::hostBridge()));
    return services;
}

} // namespace lumicot::test
