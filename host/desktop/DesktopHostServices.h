// The desktop host: device and file utilities, and, once its network is enabled, login, the
// game transport and posting against the game's server. Without the network those operations
// report failure through the result hooks.
#pragma once

#include "host/HostServices.h"
#include "host/desktop/DesktopNetwork.h"
#include "host/desktop/DesktopTextViewHelper.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

// How the results of operations the desktop cannot perform yet go back to the core. Each hook
// runs on the main thread, a frame after the call, as a real host's answer would.
struct DesktopResultHooks {
    std::function<void(int command)> transportFailed;
    std::function<void()> loginFailed;     // loginWithAccount, commitVerifyCode
    std::function<void()> fastLoginFailed;
    std::function<void()> publishFailed;
    std::function<void()> upsUploadFailed;
    std::function<void()> feedbackFailed;
    std::function<void()> updateInfoFailed;
    std::function<void()> noticeInfoFailed;
};

class DesktopHostServices : public HostServices {
public:
    // Starts a program from an argument vector (never through a shell); true when it started.
    using Launcher = std::function<bool(const std::vector<std::string>& arguments)>;

    DesktopHostServices();
    ~DesktopHostServices() override;

    // Login, transport and posting go to the server from now on (made on first use, at the
    // configured address, the session kept in the writable directory); the game channel's
    // send function is registered at once.
    void enableNetwork();
    // The same with a network made by the caller (tests).
    void attachNetwork(std::unique_ptr<DesktopNetwork> network);
    DesktopNetwork* network();

    void setResultHooks(DesktopResultHooks hooks) { hooks_ = std::move(hooks); }
    // Visitor mode (--visitor): no login and no game-port session; what would need them fails
    // as it does without a network.
    void setVisitor(bool visitor) { visitor_ = visitor; }
    bool isVisitor() const { return visitor_; }
    // Headless runs (--headless) start no program: openUrl writes "open-url <address>" to the
    // log instead, for the test that drives the run to read.
    void setHeadless(bool headless) { headless_ = headless; }
    void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    // The packaged content folder; by default LUMICOT_CONTENT_DIR, else the "content" folder
    // found beside or above the executable, else the source tree's.
    void setContentDirectory(const std::string& directory) { contentDirectory_ = directory; }

    void sendData(const std::vector<uint8_t>& frame, const std::string& commandName,
                  int command) override;

    bool login() override;
    void loginWithAccount(const std::string& account, const std::string& password) override;
    void logout() override;
    void refreshVerifyCode() override;
    void commitVerifyCode(const std::string& code) override;
    void fastLogin() override;

    void publishMood(const std::string& text, const std::string& picturePath, int width,
                     int height, bool flag) override;
    void uploadUPS(const std::string& picturePath) override;
    void sendFeedback(const std::string& title, const std::string& text) override;
    void checkUpdateInfo() override;
    void checkAnnouceInfo() override;

    // Removes a directory tree inside the writable directory. Refuses (false) an empty or
    // relative path, a symbolic link, the writable directory itself, its "Download" directory
    // itself, and anything that resolves outside the writable directory.
    bool removeDir(const std::string& path) override;
    std::vector<std::string> getAssetsResourceDir() override;
    // Opens http and https addresses with the desktop's opener (headless: logs them); anything
    // else, or an address holding a control character, is refused.
    void openUrl(const std::string& url) override;
    bool isNetworkAvailable() override;
    bool openKessa() override;
    int getAppVersionCode() override;
    void removeImgView() override {}

    TextViewHelper& textView() override { return textView_; }
    DesktopTextViewHelper& desktopTextView() { return textView_; }

    // The launcher used when none is set: posix_spawnp of xdg-open.
    static bool spawnDetached(const std::vector<std::string>& arguments);

private:
    static void later(const std::function<void()>& hook);

    DesktopResultHooks hooks_;
    bool networkEnabled_ = false;
    std::unique_ptr<DesktopNetwork> network_;
    Launcher launcher_;
    std::string contentDirectory_;
    DesktopTextViewHelper textView_;
    bool visitor_ = false;
    bool headless_ = false;
};

} // namespace host
