// Every operation the core asks of its host: login, the game channel, posting, device utilities.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The multi-line text input the host draws over the game (the feedback form).
class TextViewHelper {
public:
    virtual ~TextViewHelper() = default;
    virtual void createTextView(float scale) = 0;
    virtual void setRect(int x, int y, int width, int height) = 0; // whole screen pixels
    virtual void setText(const std::string& text) = 0;
    virtual std::string getText() = 0;
    virtual void setPlacehold(const std::string& text) = 0;
    virtual std::string getPlacehold() = 0;
    virtual void setTextColor(int r, int g, int b, int a) = 0;
    virtual void setBackgroundColor(int r, int g, int b, int a) = 0;
    virtual void setPlaceholdColor(int r, int g, int b, int a) = 0;
    virtual void setFontSize(float size) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setEnable(bool enabled) = 0;
};

// Results of the asynchronous operations come back later through the native entry points of
// the protocol and account modules, on the main thread.
class HostServices {
public:
    virtual ~HostServices() = default;

    // Game channel: one request frame, the host's command name and the command number.
    virtual void sendData(const std::vector<uint8_t>& frame, const std::string& commandName,
                          int command) = 0;

    // Account login.
    virtual bool login() = 0;
    virtual void loginWithAccount(const std::string& account, const std::string& password) = 0;
    virtual void logout() = 0;
    virtual void refreshVerifyCode() = 0;
    virtual void commitVerifyCode(const std::string& code) = 0;
    virtual void fastLogin() = 0;

    // Posting and uploads to the social network.
    virtual void publishMood(const std::string& text, const std::string& picturePath, int width,
                             int height, bool flag) = 0;
    virtual void uploadUPS(const std::string& picturePath) = 0;
    virtual void sendFeedback(const std::string& title, const std::string& text) = 0;
    virtual void checkUpdateInfo() = 0;
    virtual void checkAnnouceInfo() = 0;

    // Device and file utilities.
    virtual bool removeDir(const std::string& path) = 0;
    virtual std::vector<std::string> getAssetsResourceDir() = 0;
    virtual void openUrl(const std::string& url) = 0;
    virtual bool isNetworkAvailable() = 0;
    virtual bool openKessa() = 0;
    // The installed application's version code; -1 when the host cannot tell.
    virtual int getAppVersionCode() = 0;
    virtual void removeImgView() = 0;

    virtual TextViewHelper& textView() = 0;
};

// The host installs its services once at start-up; the core reaches them here.
// Returns nullptr until a host is installed (unit tests install fakes).
HostServices* services();
void setServices(HostServices* services);

} // namespace host
