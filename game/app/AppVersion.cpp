// Version-code cache in front of the platform reader.
#include "game/app/AppVersion.h"

#include "game/app/AppVersionHost.h"

// Keeps one version code in front of a replaceable reader, which getInstance sets to the host's.
AppVersion* AppVersion::getInstance()
{
    static AppVersion instance(std::make_unique<AppVersionHost>());
    return &instance;
}

AppVersion::AppVersion(std::unique_ptr<AppVersionInterface> reader) : reader_(std::move(reader)) {}

int AppVersion::getVersion(bool refresh)
{
    // A reader's -1 stays below 1, so the next call asks again even without refresh.
    if ((refresh || versionCode_ < 1) && reader_) {
        versionCode_ = reader_->getVersion();
    }
    return versionCode_;
}
