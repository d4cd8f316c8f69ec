// The installed application's version code, cached after the first answer.
#pragma once

#include "game/app/AppVersionInterface.h"

#include <memory>

class AppVersion {
public:
    // The process-wide instance, reading through the host services; never destroyed.
    static AppVersion* getInstance();

    explicit AppVersion(std::unique_ptr<AppVersionInterface> reader);

    // Asks the reader when `refresh` is set or the cached code is below 1 (none yet, or the -1
    // of a platform that could not tell), then returns the cached code.
    int getVersion(bool refresh);

private:
    std::unique_ptr<AppVersionInterface> reader_;
    int versionCode_ = 0;
};
