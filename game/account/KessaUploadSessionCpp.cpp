// Upload-session calls into the host.
#include "game/account/KessaUploadSessionCpp.h"

#include "engine/base/Log.h"
#include "host/HostServices.h"

namespace {
// Forwards requests to the host's services, which are looked up again for each call and not kept.
// Without a host, a request is logged under the given operation name and goes no further, so
// callers need no check of their own. Only the network query skips the log.
host::HostServices* hostOrLog(const char* operation)
{
    host::HostServices* services = host::services();
    if (!services) engine::log("KessaUploadSessionCpp: no host for %s", operation);
    return services;
}
} // namespace

KessaUploadSessionCpp* KessaUploadSessionCpp::getInstance()
{
    // Built on first use and kept until the process ends; callers must not delete it.
    static KessaUploadSessionCpp instance;
    return &instance;
}

void KessaUploadSessionCpp::publishMood(const std::string& text, const std::string& path, const engine::Size& size,
                                        bool flag)
{
    // The cast cuts off fractions, so a width of 640.9 reaches the host as 640.
    if (auto* services = hostOrLog("publishMood"))
        services->publishMood(text, path, static_cast<int>(size.width), static_cast<int>(size.height), flag);
}

void KessaUploadSessionCpp::uploadUPS(const std::string& path)
{
    if (auto* services = hostOrLog("uploadUPS")) services->uploadUPS(path);
}

void KessaUploadSessionCpp::sendFeedback(const std::string& title, const std::string& text)
{
    if (auto* services = hostOrLog("sendFeedback")) services->sendFeedback(title, text);
}

void KessaUploadSessionCpp::updateAppVersionInfo()
{
    if (auto* services = hostOrLog("checkUpdateInfo")) services->checkUpdateInfo();
}

void KessaUploadSessionCpp::updateAnnouceInfo()
{
    if (auto* services = hostOrLog("checkAnnouceInfo")) services->checkAnnouceInfo();
}

bool KessaUploadSessionCpp::checkNetworkStatus()
{
    host::HostServices* services = host::services();
    // No host counts as no network.
    return services && services->isNetworkAvailable();
}
