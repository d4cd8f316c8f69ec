// The game's application object: the launch handler and the background/foreground handlers.
#pragma once

#include "engine/base/Ref.h"
#include "engine/platform/Application.h"

#include <string>
#include <vector>

// Also a Ref so that it can be the target of its own start-up timer; it lives on the stack
// of main and is never handed to the autorelease pool.
class AppDelegate : public engine::Application, public engine::Ref {
public:
    static constexpr const char* kLaunchDelayKey = "LAUNCH_DELAY_REQUEST";
    static constexpr const char* kResolutionDirectory = "1136x640";

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The host's resource folders go in front of the search paths; every path is tried with
    // the "1136x640" sub-directory first.
    void setResourceSearchPath();
};
