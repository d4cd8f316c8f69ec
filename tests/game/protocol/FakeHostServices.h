// A host that records the frames it is given and does nothing else.
#pragma once

#include "host/HostServices.h"

#include <string>
#include <vector>

// Stands in for the host so that protocol tests run without a device: outgoing frames are appended
// to a list that a test can inspect, and the remaining calls do nothing or give a fixed answer.
// The text view keeps only its text, so setText followed by getText returns the same string, while
// the placeholder reads back empty.
class FakeTextView : public host::TextViewHelper {
public:
    void createTextView(float) override {}
    void setRect(int, int, int, int) override {}
    void setText(const std::string& text) override { _text = text; }
    std::string getText() override { return _text; }
    void setPlacehold(const std::string&) override {}
    std::string getPlacehold() override { return {}; }
    void setTextColor(int, int, int, int) override {}
    void setBackgroundColor(int, int, int, int) override {}
    void setPlaceholdColor(int, int, int, int) override {}
    void setFontSize(float) override {}
    void setVisible(bool) override {}
    void setEnable(bool) override {}

private:
    std::string _text;
};

// Login and the network check answer true, so callers see a reachable host; removeDir and
// openKessa answer false and the version code is -1.
class FakeHostServices : public host::HostServices {
public:
    struct Sent {
        std::vector<uint8_t> frame;
        std::string commandName;
        int command;
    };

    // The frame and the name are copied, so an entry stays valid after the caller's buffer is
    // gone.
    void sendData(const std::vector<uint8_t>& frame, const std::string& commandName, int command) override
    {
        sent.push_back({frame, commandName, command});
    }
    bool login() override { return true; }
    void loginWithAccount(const std::string&, const std::string&) override {}
    void logout() override {}
    void refreshVerifyCode() override {}
    void commitVerifyCode(const std::string&) override {}
    void fastLogin() override {}
    void publishMood(const std::string&, const std::string&, int, int, bool) override {}
    void uploadUPS(const std::string&) override {}
    void sendFeedback(const std::string&, const std::string&) override {}
    void checkUpdateInfo() override {}
    void checkAnnouceInfo() override {}
    bool removeDir(const std::string&) override { return false; }
    std::vector<std::string> getAssetsResourceDir() override { return {}; }
    void openUrl(const std::string&) override {}
    bool isNetworkAvailable() override { return true; }
    bool openKessa() override { return false; }
    int getAppVersionCode() override { return -1; }
    void removeImgView() override {}
    // Returns the same member on each call, so text set through one reference is seen through the
    // next.
    host::TextViewHelper& textView() override { return _textView; }

    // In order of sending; nothing here clears it, so a test that reuses the fake must do so
    // itself.
    std::vector<Sent> sent;

private:
    FakeTextView _textView;
};
