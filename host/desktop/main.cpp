// The desktop game: command line, host services, writable directory, then the application.
#include "game/app/AppDelegate.h"
#include "game/catalogue/CatalogueLaunch.h"
#include "game/protocol/ProtocolLaunch.h"
#include "host/desktop/DesktopHostServices.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <cstdio>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    engine::RunOptions options;
    std::string error;
    if (!engine::RunOptions::parse(argc, argv, options, &error)) {
        std::fprintf(stderr, "lumicot: %s\n", error.c_str());
        return 2;
    }
    if (!options.dataDir.empty()) {
        engine::FileUtils::getInstance()->setWritablePath(options.dataDir);
    }
    if (options.headless) {
        // Headless runs make no sound; what would have played is recorded instead.
        engine::AudioPlayer::getInstance()->setBackend(std::make_unique<engine::RecordingAudioBackend>());
    }

    host::DesktopHostServices services;
    host::setServices(&services);

    installCatalogueLaunchHooks();
    installProtocolLaunchHooks();

    AppDelegate app;
    int status = app.run(options);
    host::setServices(nullptr);
    return status;
}
