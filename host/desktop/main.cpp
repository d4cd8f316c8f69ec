// The desktop game: command line, host services and start-up hooks, then the application
// (which applies --headless and --data-dir itself).
#include "game/account/AccountLaunch.h"
#include "game/app/AppDelegate.h"
#include "game/catalogue/CatalogueLaunch.h"
#include "game/protocol/ProtocolLaunch.h"
#include "host/desktop/DesktopHostServices.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    engine::RunOptions options;
    std::string error;
    if (!engine::RunOptions::parse(argc, argv, options, &error)) {
        std::fprintf(stderr, "lumicot: %s\n", error.c_str());
        return 2;
    }

    host::DesktopHostServices services;
    host::setServices(&services);
    services.enableNetwork();

    installCatalogueLaunchHooks();
    installProtocolLaunchHooks();
    installAccountLaunchHooks(hasVisitorFlag(options.rest));

    AppDelegate app;
    int status = app.run(options);
    host::setServices(nullptr);
    return status;
}
