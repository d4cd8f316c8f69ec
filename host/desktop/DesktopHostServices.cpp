// Desktop host services. Log lines name the operation only, never an argument: some arguments
// are passwords, posts or paths of the player's files.
#include "host/desktop/DesktopHostServices.h"

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/platform/FileUtils.h"
#include "game/dispatch/HostBridge.h"
#include "host/desktop/DeveloperSwitches.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Carries out the game's host operations on a desktop. Account, posting and game requests go to
// the DesktopNetwork that network() hands out once networking is enabled. Without one, most of
// these requests post a failure hook to the main thread, so that the game can move on instead of
// waiting. The other operations use the system directly: removing directories inside the writable
// directory, finding the content folder, opening web addresses and looking for a usable network
// interface.
extern char** environ;

namespace host {

namespace {

std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    // Links and ".." are resolved, which lets removeDir compare real locations. A path that does
    // not exist gives an empty string.
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool isDirectory(const std::string& path)
{
    struct stat info {};
    // stat follows links, so a link to a directory counts as one here, unlike in removeDir.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string parentDirectory(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // "/opt/game/" has become "/opt/game" by now and gives "/opt"; "/opt" gives "/", and "/" gives
    // itself. A name without a slash gives an empty string.
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The packaged content: the "content" folder beside the executable or in one of its parents.
std::string findContentDirectory()
{
    // A configured directory is final: if it does not exist the result is empty, and no search
    // follows.
    if (const char* configured = std::getenv("LUMICOT_CONTENT_DIR"); configured && *configured) {
        return isDirectory(configured) ? realPath(configured) : std::string();
    }
    if (char* base = SDL_GetBasePath()) {
        std::string directory = base;
        // SDL leaves the string to the caller to free, so it is copied first.
        SDL_free(base);
        // From "/opt/game/bin/" this tries "content" in /opt/game/bin, /opt/game, /opt and /. The
        // root is its own parent, which ends the walk.
        while (!directory.empty()) {
            std::string candidate = directory + (directory.back() == '/' ? "" : "/") + "content";
            if (isDirectory(candidate)) return realPath(candidate);
            std::string parent = parentDirectory(directory);
            if (parent.empty() || parent == directory) break;
            directory = parent;
        }
    }
#ifdef LUMICOT_SOURCE_CONTENT_DIR
    // Reached only when no folder was found on the way up from the executable.
    if (isDirectory(LUMICOT_SOURCE_CONTENT_DIR)) return realPath(LUMICOT_SOURCE_CONTENT_DIR);
#endif
    return {};
}

bool refuse(const char* why)
{
    engine::log("desktop host: removeDir refused (%s)", why);
    return false;
}

} // namespace

DesktopHostServices::DesktopHostServices() : launcher_(&DesktopHostServices::spawnDetached) {}

DesktopHostServices::~DesktopHostServices() = default;

void DesktopHostServices::enableNetwork()
{
    // Only raises the flag; network() builds the transport at its first use.
    networkEnabled_ = true;
    hostbridge::setNativeSocketCallback();
}

void DesktopHostServices::attachNetwork(std::unique_ptr<DesktopNetwork> network)
{
    network_ = std::move(network);
    // Attaching null switches networking off, so network() does not build a transport of its own
    // in its place.
    networkEnabled_ = network_ != nullptr;
    if (networkEnabled_) hostbridge::setNativeSocketCallback();
}

DesktopNetwork* DesktopHostServices::network()
{
    // Callers take null as "no network" and go their fallback way.
    if (!networkEnabled_) return nullptr;
    if (!network_) {
        DesktopNetwork::Settings settings;
        // The settings are read once, when the transport is built; later calls return the same
        // object.
        settings.address = configuredServerAddress();
        settings.tokenFile = engine::FileUtils::getInstance()->getWritablePath() + "session.token";
        settings.codePictureFile = engine::FileUtils::getInstance()->getWritablePath() + "verify-code.png";
        network_ = std::make_unique<DesktopNetwork>(settings, DesktopNetwork::hostBridge());
    }
    return network_.get();
}

void DesktopHostServices::later(const std::function<void()>& hook)
{
    // An unset hook is skipped, and then the game hears nothing of the failure.
    if (hook) engine::runOnMainThread(hook);
}

void DesktopHostServices::sendData(const std::vector<uint8_t>& frame, const std::string&, int command)
{
    if (DesktopNetwork* net = network()) return net->send(frame, command);
    engine::log("desktop host: no game transport yet; request not sent");
    if (hooks_.transportFailed) {
        // Copied into the lambda with the command number, so the later call does not depend on
        // this object.
        auto hook = hooks_.transportFailed;
        engine::runOnMainThread([hook, command] { hook(command); });
    }
}

bool DesktopHostServices::login()
{
    if (DesktopNetwork* net = network()) return net->resumeSavedSession();
    engine::log("desktop host: account login not available");
    // The return value carries the failure here, so no hook is posted.
    return false;
}

void DesktopHostServices::loginWithAccount(const std::string& account, const std::string& password)
{
    if (DesktopNetwork* net = network()) return net->login(account, password);
    engine::log("desktop host: account login not available");
    later(hooks_.loginFailed);
}

void DesktopHostServices::logout()
{
    // Without a network there is no session to end, so nothing is reported either.
    if (DesktopNetwork* net = network()) net->logout();
}

void DesktopHostServices::refreshVerifyCode()
{
    if (DesktopNetwork* net = network()) return net->refreshVerifyCode();
    engine::log("desktop host: verification codes not available");
}

void DesktopHostServices::commitVerifyCode(const std::string& code)
{
    if (DesktopNetwork* net = network()) return net->commitVerifyCode(code);
    engine::log("desktop host: verification codes not available");
    later(hooks_.loginFailed);
}

void DesktopHostServices::fastLogin()
{
    // No social-network application on a desktop: neither "go on" (0) nor "cancelled" (-1),
    // so the login screen opens its account panel.
    if (network()) return engine::runOnMainThread([] { hostbridge::setFastLoginResult(0, 0, 1); });
    engine::log("desktop host: fast login not available");
    later(hooks_.fastLoginFailed);
}

void DesktopHostServices::publishMood(const std::string& text, const std::string& picturePath, int, int, bool)
{
    // The picture's size and the flag are not used on a desktop.
    if (DesktopNetwork* net = network()) return net->publishMood(text, picturePath);
    engine::log("desktop host: posting not available");
    later(hooks_.publishFailed);
}

void DesktopHostServices::uploadUPS(const std::string& picturePath)
{
    if (DesktopNetwork* net = network()) return net->uploadPicture(picturePath);
    engine::log("desktop host: picture upload not available");
    later(hooks_.upsUploadFailed);
}

void DesktopHostServices::sendFeedback(const std::string& title, const std::string& text)
{
    if (DesktopNetwork* net = network()) return net->sendFeedback(title, text);
    engine::log("desktop host: feedback not available");
    later(hooks_.feedbackFailed);
}

void DesktopHostServices::checkUpdateInfo()
{
    if (DesktopNetwork* net = network()) return net->checkUpdateInfo();
    later(hooks_.updateInfoFailed);
}

void DesktopHostServices::checkAnnouceInfo()
{
    // With announcements switched off the game still gets its reply, a result of 0 with no text,
    // and the network is not asked.
    if (!announcementsOn()) return engine::runOnMainThread([] { hostbridge::setAnnouceResult(0, ""); });
    if (DesktopNetwork* net = network()) return net->checkAnnouceInfo();
    later(hooks_.noticeInfoFailed);
}

bool DesktopHostServices::removeDir(const std::string& path)
{
    if (path.empty()) return refuse("empty path");
    if (path[0] != '/') return refuse("relative path");
    struct stat info {};
    // lstat looks at the link itself; stat would report the directory it points to, and the link
    // test below would not catch it.
    if (::lstat(path.c_str(), &info) != 0) return refuse("nothing there");
    if (S_ISLNK(info.st_mode)) return refuse("symbolic link");
    if (!S_ISDIR(info.st_mode)) return refuse("not a directory");

    // Both sides are resolved before they are compared. With "/data/w" as the writable directory,
    // "/data/w/../x" becomes "/data/x" and is refused.
    std::string resolved = realPath(path);
    std::string writable = realPath(engine::FileUtils::getInstance()->getWritablePath());
    if (resolved.empty() || writable.empty()) return refuse("cannot resolve");
    // Empty when there is no download directory, hence the emptiness test below. Resolving it also
    // covers a Download that is a link to another place.
    std::string download = realPath(writable + "/Download");
    if (resolved == writable) return refuse("the writable directory itself");
    if (resolved == writable + "/Download" || (!download.empty() && resolved == download)) {
        return refuse("the download directory itself");
    }
    // The slash is part of the comparison: without it "/data/w2" would pass as lying inside
    // "/data/w".
    if (resolved.compare(0, writable.size() + 1, writable + "/") != 0) {
        return refuse("outside the writable directory");
    }
    // Removes the resolved path, the one the checks were made on, not the path as given.
    if (!engine::FileUtils::getInstance()->removeDirectory(resolved)) {
        engine::log("desktop host: removeDir failed");
        return false;
    }
    return true;
}

std::vector<std::string> DesktopHostServices::getAssetsResourceDir()
{
    // A directory set beforehand is used as it is; otherwise the search runs at each call.
    std::string directory = contentDirectory_.empty() ? findContentDirectory() : contentDirectory_;
    if (directory.empty()) {
        engine::log("desktop host: no packaged content folder found");
        return {};
    }
    return {directory};
}

void DesktopHostServices::openUrl(const std::string& url)
{
    bool web = strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
    if (!web) {
        engine::log("desktop host: openUrl refused an address that is not http or https");
        return;
    }
    // No address holds one, and a line break would forge a second line in the log.
    if (std::any_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        engine::log("desktop host: openUrl refused an address holding a control character");
        return;
    }
    // A headless run writes the address to the log instead of starting a browser, after the same
    // checks.
    if (headless_) {
        engine::log("open-url %s", url.c_str());
        return;
    }
    if (!launcher_ || !launcher_({"xdg-open", url})) {
        engine::log("desktop host: openUrl could not start the opener");
    }
}

bool DesktopHostServices::isNetworkAvailable()
{
    // The switch comes first: when it is off, neither the transport nor the interfaces are asked.
    if (!networkServiceOn()) return false;
    // Only a yes settles it; a no from the transport still leads to the interface check.
    if (DesktopNetwork* net = network(); net && net->isNetworkAvailable()) return true;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) return false;
    bool available = false;
    for (ifaddrs* entry = interfaces; entry && !available; entry = entry->ifa_next) {
        // getifaddrs may list an interface without an address, and its family cannot be read.
        if (!entry->ifa_addr) continue;
        int family = entry->ifa_addr->sa_family;
        unsigned flags = entry->ifa_flags;
        // Loopback is left out because it is up even on a machine with no connection. The loop
        // ends at the first interface that qualifies.
        available = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) &&
                    (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    ::freeifaddrs(interfaces);
    return available;
}

bool DesktopHostServices::openKessa()
{
    // Nothing to open on a desktop; the line tells a headless run that the game asked.
    engine::log("open-kessa");
    return false;
}

int DesktopHostServices::getAppVersionCode()
{
    return LUMICOT_VERSION_CODE;
}

bool DesktopHostServices::spawnDetached(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) return false;
    std::vector<char*> argv;
    // The pointers lead into `arguments`, which outlives the spawn call, and the list must end
    // with a null pointer.
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The program is found through PATH and gets its arguments directly, with no shell to
    // interpret an "&" in an address. Success means that the process was started, not that it
    // opened anything.
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    // Reap the opener when it exits so it leaves no zombie.
    std::thread([pid] {
        // Waiting happens on a detached thread with its own copy of the process ID, so the game
        // does not stall until the opener exits.
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace host
