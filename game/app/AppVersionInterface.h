// Where the installed application's version code comes from on a platform.
#pragma once

class AppVersionInterface {
public:
    virtual ~AppVersionInterface() = default;
    // The version code, or -1 when the platform cannot tell.
    virtual int getVersion() = 0;
};
