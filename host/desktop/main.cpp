// The desktop game: command line, host services and start-up hooks, then the application
// (which applies --headless and --data-dir itself).
#include "game/app/AppDelegate.h"
#include "game/catalogue/CatalogueLaunch.h"
#include "game/protocol/ProtocolLaunch.h"
#include "host/desktop/CommandLine.h"
#include "host/desktop/DesktopHostServices.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    host::CommandLine line;
    std::string error;
    if (!host::CommandLine::parse(argc, argv, line, &error)) {
        std::fprintf(stderr, "lumicot-game: %s\n\n%s", error.c_str(), host::CommandLine::usage());
        return 2;
    }
    if (line.help) {
        std::fputs(host::CommandLine::usage(), stdout);
        return 0;
    }

    host::DesktopHostServices services;
    services.setVisitor(line.visitor);
    host::setServices(&services);

    installCatalogueLaunchHooks();
    installProtocolLaunchHooks();

    AppDelegate app;
    int status = app.run(line.run);
    host::setServices(nullptr);
    return status;
}
