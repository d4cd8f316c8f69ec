// Reads the version code from the installed host services.
#pragma once

#include "game/app/AppVersionInterface.h"

class AppVersionHost : public AppVersionInterface {
public:
    // -1 while no host is installed.
    int getVersion() override;
};
