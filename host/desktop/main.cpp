// The desktop game: command line, host services and start-up hooks, then the application
// (which applies --headless and --data-dir itself).
#include "engine/platform/FileUtils.h"
#include "game/account/AccountLaunch.h"
#include "game/app/AppDelegate.h"
#include "game/app/DialogScriptPoints.h"
#include "game/avatar/CharacterAI.h"
#include "game/catalogue/CatalogueLaunch.h"
#include "game/protocol/ProtocolLaunch.h"
#include "game/room/RoomScriptPoints.h"
#include "host/desktop/CommandLine.h"
#include "host/desktop/DesktopHostServices.h"
#include "host/desktop/ServerAddress.h"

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

    // The settings live in the data directory, so it is in place before the web host is read:
    // the game's own addresses must name the server this host talks to.
    if (!line.run.dataDir.empty()) engine::FileUtils::getInstance()->setWritablePath(line.run.dataDir);
    host::adoptServerAddressAsWebHost();

    host::DesktopHostServices services;
    services.setVisitor(line.visitor);
    services.setHeadless(line.run.headless);
    host::setServices(&services);
    // A visitor has no account: no login and no game-port session, so no network at all; what
    // would use it fails quietly, as it does when the server cannot be reached.
    if (!line.visitor) services.enableNetwork();

    if (line.seed) CharacterAI::setRandomSeed(*line.seed);

    installCatalogueLaunchHooks();
    installProtocolLaunchHooks();
    installAccountLaunchHooks(line.visitor);
    // Points that run scripts name: rooms, dialogs, the editor (registered by the editor).
    registerRoomScriptPoints();
    registerDialogScriptPoints();

    AppDelegate app;
    int status = app.run(line.run);
    host::setServices(nullptr);
    return status;
}
