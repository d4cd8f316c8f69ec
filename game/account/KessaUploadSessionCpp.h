// The native face of the host's upload session: posts, picture uploads, feedback, version checks.
#pragma once

#include "engine/base/Geometry.h"

#include <string>

class KessaUploadSessionCpp {
public:
    static KessaUploadSessionCpp* getInstance();

    // Results come back through the upload-session entry points of the host bridge.
    void publishMood(const std::string& text, const std::string& path, const engine::Size& size, bool flag);
    void uploadUPS(const std::string& path);
    void sendFeedback(const std::string& title, const std::string& text);
    void updateAppVersionInfo();
    void updateAnnouceInfo();
    static bool checkNetworkStatus();

private:
    KessaUploadSessionCpp() = default;
};
