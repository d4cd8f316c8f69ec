// The upload session's calls into the host: what each passes, the size cut to whole pixels.
#include "tests/game/protocol/FakeHostServices.h"

#include "game/account/KessaUploadSessionCpp.h"

#include <gtest/gtest.h>

namespace {

// Records the calls the upload session makes into the host as short strings, so a single
// comparison checks which host method each operation reaches, with which arguments and in what
// order. The test installs the recorder through host::setServices, drives the session singleton
// and flips the recorder's network flag between two status queries. It clears the services before
// its last check, because the recorder lives on the test's stack and the installed pointer must
// not outlast it.
class PostingHost : public FakeHostServices {
public:
    void publishMood(const std::string& text, const std::string& path, int width, int height, bool flag) override
    {
        calls.push_back("mood " + text + " " + path + " " + std::to_string(width) + "x" + std::to_string(height) +
                        (flag ? " on" : " off"));
    }
    void uploadUPS(const std::string& path) override { calls.push_back("ups " + path); }
    void sendFeedback(const std::string& a, const std::string& b) override { calls.push_back("feedback " + a + "|" + b); }
    void checkUpdateInfo() override { calls.push_back("update"); }
    void checkAnnouceInfo() override { calls.push_back("notice"); }
    bool isNetworkAvailable() override { return network; }
    std::vector<std::string> calls;
    bool network = false;
};

TEST(UploadSessionTest, EachOperationCallsItsHostMethod)
{
    PostingHost host;
    host::setServices(&host);
    KessaUploadSessionCpp* session = KessaUploadSessionCpp::getInstance();
    session->publishMood("签到", "/w/snap.jpg", {640.9f, 480.2f}, false);
    session->uploadUPS("/w/h5role.png");
    session->sendFeedback("Lumicot反馈测试", " text ");
    session->updateAppVersionInfo();
    session->updateAnnouceInfo();
    EXPECT_FALSE(KessaUploadSessionCpp::checkNetworkStatus());
    host.network = true;
    EXPECT_TRUE(KessaUploadSessionCpp::checkNetworkStatus());
    // 640.9 by 480.2 arrives as 640x480, so the fraction is cut. The network queries leave no
    // entry, because isNetworkAvailable does not record.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"mood 签到 /w/snap.jpg 640x480 off", "ups /w/h5role.png",
                                                    "feedback Lumicot反馈测试| text ", "update", "notice"}));
    host::setServices(nullptr);
    EXPECT_FALSE(KessaUploadSessionCpp::checkNetworkStatus()) << "no host, no network";
}

} // namespace
