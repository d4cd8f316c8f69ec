// The desktop host's file and address utilities refuse what they must, and the operations it
// cannot do yet report failure without logging their arguments.
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/platform/FileUtils.h"
#include "game/app/AppVersionHost.h"
#include "host/desktop/DesktopHostServices.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using host::DesktopHostServices;

// Runs the desktop host against a real directory tree under a temporary root, with lambdas
// catching the launches, log lines and failure results it produces. SetUp moves the shared
// writable path into that tree and fills it with two packages, a settings file and links leading
// outside. Failures pass through the main-thread queue, so tests must drain it before they look.
// TearDown takes away the log sink, empties the queue and puts the path back.
class DesktopHostServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = engine::FileUtils::getInstance()->getWritablePath();
        writable_ = root_ / "data";
        engine::FileUtils::getInstance()->setWritablePath(writable_);
        fs::create_directories(writable_ + "/Download/pkg1/sub");
        // The file sits two levels inside pkg1, so removing the package has to work recursively.
        std::ofstream(writable_ + "/Download/pkg1/sub/a.png") << "x";
        fs::create_directories(writable_ + "/Download/pkg2");
        fs::create_directories(root_ / "outside");
        std::ofstream(root_ / "outside/precious.txt") << "keep";
        // The two links test different things: this one is itself named as the directory to
        // remove, while the one inside pkg2 is met during a deletion.
        fs::create_directory_symlink(root_ / "outside", writable_ + "/Download/link");
        fs::create_directory_symlink(root_ / "outside", writable_ + "/Download/pkg2/inner-link");
        std::ofstream(writable_ + "/settings.json") << "{}";
    }
    void TearDown() override
    {
        // The sink goes before the drain, because it holds a reference to a local of the finished
        // test and queued work may still log.
        engine::setLogSink(nullptr);
        // Drained while host_ still exists, so that nothing left in the queue runs during a later
        // test.
        engine::drainMainThreadQueue();
        engine::FileUtils::getInstance()->setWritablePath(saved_);
    }

    // Members are destroyed in reverse order, so the host goes before the directory it worked in.
    testing_support::TempDirectory root_;
    std::string writable_;
    std::string saved_;
    DesktopHostServices host_;
};

TEST_F(DesktopHostServicesTest, RemoveDirRefusesEverythingOutsideOrAboveItsReach)
{
    // Paths are judged by where they lead, not by how they are spelt. For pkg1/../../../outside
    // the three steps up go to Download, to data and to the root, which gives the existing folder
    // outside.
    const std::vector<std::string> refused = {
        "",
        "Download/pkg1",                                  // relative
        writable_,                                        // the writable directory itself
        writable_ + "/",
        writable_ + "/Download",                          // the download directory itself
        writable_ + "/Download/",
        writable_ + "/Download/pkg1/..",                  // resolves to the download directory
        writable_ + "/Download/..",                       // resolves to the writable directory
        writable_ + "/Download/pkg1/../../../outside",    // resolves outside
        writable_ + "/Download/link",                     // a symbolic link
        writable_ + "/Download/link/",                    // through a link, to outside
        root_ / "outside",
        writable_ + "/Download/missing",
        writable_ + "/settings.json",                     // not a directory
        "/",
    };
    for (const auto& path : refused) {
        EXPECT_FALSE(host_.removeDir(path)) << path;
    }
    // A false result alone would not show that nothing was deleted, so the tree is checked as
    // well.
    EXPECT_TRUE(fs::exists(writable_ + "/Download/pkg1/sub/a.png"));
    EXPECT_TRUE(fs::is_symlink(writable_ + "/Download/link"));
    EXPECT_TRUE(fs::exists(root_ / "outside/precious.txt"));
    EXPECT_TRUE(fs::exists(writable_ + "/settings.json"));
}

TEST_F(DesktopHostServicesTest, RemoveDirDeletesAPackageWithoutFollowingLinksInside)
{
    EXPECT_TRUE(host_.removeDir(writable_ + "/Download/pkg1"));
    EXPECT_FALSE(fs::exists(writable_ + "/Download/pkg1"));
    // A trailing slash is accepted on a real package, though the same ending on a link is refused.
    EXPECT_TRUE(host_.removeDir(writable_ + "/Download/pkg2/"));
    EXPECT_FALSE(fs::exists(writable_ + "/Download/pkg2"));
    // The link inside pkg2 went with its package, but what it pointed to must remain.
    EXPECT_TRUE(fs::exists(root_ / "outside/precious.txt"));
    EXPECT_TRUE(fs::is_directory(writable_ + "/Download"));
}

TEST_F(DesktopHostServicesTest, OpenUrlLaunchesOnlyWebAddressesAsOneArgument)
{
    // One entry for each launch, each holding the program and its arguments.
    std::vector<std::vector<std::string>> launched;
    host_.setLauncher([&launched](const std::vector<std::string>& arguments) {
        launched.push_back(arguments);
        return true;
    });
    // Near misses matter here: a leading space or dash, "httpx" and a single slash must all fail,
    // so the address has to begin with the exact scheme and "://".
    const std::vector<std::string> refused = {
        "", "file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/x", "-http://x",
        " http://x", "mailto:a@b", "httpx://x", "http:/x",
    };
    for (const auto& url : refused) host_.openUrl(url);
    EXPECT_TRUE(launched.empty());

    // The "&" and "$(" must arrive unchanged within a single argument, with no shell to interpret
    // them. The capital HTTPS below shows that the scheme is compared without regard to case and
    // passed on as written.
    host_.openUrl("http://127.0.0.1:8470/update?a=1&b=$(reboot)");
    host_.openUrl("HTTPS://example.invalid/x y");
    ASSERT_EQ(launched.size(), 2u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "http://127.0.0.1:8470/update?a=1&b=$(reboot)"}));
    EXPECT_EQ(launched[1], (std::vector<std::string>{"xdg-open", "HTTPS://example.invalid/x y"}));
}

// A headless run starts no program: each web address is one "open-url" line of the log, a
// refused address none; a windowed run starts the opener and writes no such line.
TEST_F(DesktopHostServicesTest, HeadlessRunsLogTheAddressInsteadOfOpeningIt)
{
    struct Case {
        std::string url;
        bool headless;
        // The whole log expected from the call, so an extra line fails the case too.
        std::vector<std::string> lines;
        bool launched;
    };
    const std::string refusedScheme = "desktop host: openUrl refused an address that is not http or https";
    // A control character is refused in both modes, as a line break in an address would split its
    // log entry in two: the text after "\n" would read as a second "open-url" line. The case with
    // a zero byte gives its length, 11, since a string built from the bare literal would end at
    // that byte.
    const std::string refusedControl = "desktop host: openUrl refused an address holding a control character";
    const std::vector<Case> cases = {
        {"http://127.0.0.1:8470/update?a=1&b=$(reboot)", true, {"open-url http://127.0.0.1:8470/update?a=1&b=$(reboot)"}, false},
        {"HTTPS://example.invalid/x y", true, {"open-url HTTPS://example.invalid/x y"}, false},
        {"file:///etc/passwd", true, {refusedScheme}, false},
        {"", true, {refusedScheme}, false},
        {"http://x/\nopen-url http://forged", true, {refusedControl}, false},
        {"http://x/\r", true, {refusedControl}, false},
        {std::string("http://x/\0y", 11), true, {refusedControl}, false},
        {"http://x/\x7f", true, {refusedControl}, false},
        {"http://127.0.0.1:8470/update", false, {}, true},
        {"http://x/\nnext", false, {refusedControl}, false},
        {"file:///etc/passwd", false, {refusedScheme}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        // Installed anew for each case, because it writes to that case's own vector.
        engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
        int launches = 0;
        // A new host for each case keeps the mode and launcher of the previous one from carrying
        // over.
        DesktopHostServices host;
        host.setHeadless(c.headless);
        host.setLauncher([&launches](const std::vector<std::string>&) {
            ++launches;
            return true;
        });
        host.openUrl(c.url);
        EXPECT_EQ(lines, c.lines) << c.url << (c.headless ? " (headless)" : " (windowed)");
        EXPECT_EQ(launches, c.launched ? 1 : 0) << c.url << (c.headless ? " (headless)" : " (windowed)");
        // Nothing to open on a desktop, headless or not: the request is logged and fails.
        lines.clear();
        // The mode makes no difference to this call, so it is repeated for every case; the launch
        // count must stay as openUrl left it.
        EXPECT_FALSE(host.openKessa());
        EXPECT_EQ(lines, std::vector<std::string>{"open-kessa"});
        EXPECT_EQ(launches, c.launched ? 1 : 0);
    }
}

TEST_F(DesktopHostServicesTest, UnavailableOperationsReportFailureLaterAndLogNoArgument)
{
    std::vector<std::string> lines;
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    std::vector<std::string> failures;
    host::DesktopResultHooks hooks;
    // The command number given to sendData comes back with the failure, so 203 below turns into
    // "transport 203".
    hooks.transportFailed = [&failures](int command) { failures.push_back("transport " + std::to_string(command)); };
    hooks.loginFailed = [&failures] { failures.push_back("login"); };
    hooks.fastLoginFailed = [&failures] { failures.push_back("fast login"); };
    hooks.publishFailed = [&failures] { failures.push_back("publish"); };
    hooks.upsUploadFailed = [&failures] { failures.push_back("ups"); };
    hooks.feedbackFailed = [&failures] { failures.push_back("feedback"); };
    hooks.updateInfoFailed = [&failures] { failures.push_back("update"); };
    hooks.noticeInfoFailed = [&failures] { failures.push_back("notice"); };
    // The hooks write to the local failures vector, so the queue must be drained before this test
    // returns.
    host_.setResultHooks(hooks);

    // Placed in each string argument below; finding its first part in any log line means that an
    // argument was written out.
    const std::string secret = "hunter2-secret";
    // login, loginWithAccount and commitVerifyCode leave two "login" entries between them. The
    // failures after those follow the order of the calls.
    EXPECT_FALSE(host_.login());
    EXPECT_FALSE(host_.openKessa());
    host_.loginWithAccount("10001-" + secret, secret);
    host_.commitVerifyCode(secret);
    host_.fastLogin();
    host_.sendData({1, 2, 3}, "cmd-" + secret, 203);
    host_.publishMood(secret, "/tmp/" + secret + ".jpg", 640, 481, true);
    host_.uploadUPS("/tmp/" + secret + ".png");
    host_.sendFeedback(secret, secret);
    host_.checkUpdateInfo();
    host_.checkAnnouceInfo();
    // Called only for what it logs: the refused path must not appear in the message, and the same
    // goes for the address below.
    host_.removeDir("/" + secret);
    host_.openUrl("file:///" + secret);

    // A caller can therefore finish its own work before the failure reaches it.
    EXPECT_TRUE(failures.empty()) << "results come back later, not inside the call";
    engine::drainMainThreadQueue();
    EXPECT_EQ(failures, (std::vector<std::string>{"login", "login", "fast login", "transport 203",
                                                  "publish", "ups", "feedback", "update", "notice"}));
    EXPECT_FALSE(lines.empty());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "open-kessa"), lines.end()) << "a headless run sees the jump asked for";
    // Checked after the drain, so lines logged while the results are delivered are covered too.
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    }
}

TEST_F(DesktopHostServicesTest, VersionCodeIsTheBuildsAndReachesTheGameThroughTheHost)
{
    EXPECT_EQ(host_.getAppVersionCode(), LUMICOT_VERSION_CODE);
    AppVersionHost reader;
    // With no services set, the reader answers -1 instead of a version.
    EXPECT_EQ(reader.getVersion(), -1);
    host::setServices(&host_);
    EXPECT_EQ(reader.getVersion(), LUMICOT_VERSION_CODE);
    // The services pointer refers to a member of this fixture and must be cleared before the
    // fixture is destroyed.
    host::setServices(nullptr);
}

TEST_F(DesktopHostServicesTest, ResourceFoldersComeFromTheSettingOrTheEnvironment)
{
    fs::create_directories(root_ / "content");
    ::setenv("LUMICOT_CONTENT_DIR", (root_ / "content").c_str(), 1);
    // The folder from the environment is compared in canonical form, with links in the temporary
    // path resolved.
    EXPECT_EQ(host_.getAssetsResourceDir(), std::vector<std::string>{fs::canonical(root_ / "content").string()});
    ::setenv("LUMICOT_CONTENT_DIR", (root_ / "no-such-folder").c_str(), 1);
    // A folder named by the environment but not there gives an empty list.
    EXPECT_TRUE(host_.getAssetsResourceDir().empty());
    ::unsetenv("LUMICOT_CONTENT_DIR");

    host_.setContentDirectory(root_ / "elsewhere");
    // This folder was never created, yet it is returned as given: a directory set by call is not
    // checked for existence here.
    EXPECT_EQ(host_.getAssetsResourceDir(), std::vector<std::string>{root_ / "elsewhere"});
}

TEST_F(DesktopHostServicesTest, TextViewKeepsWhatItIsGiven)
{
    // Written through the general interface and read back below through the desktop type, which
    // shows that both accessors reach the same stored state.
    host::TextViewHelper& view = host_.textView();
    view.createTextView(1.5f);
    view.setRect(10, 20, 300, 200);
    view.setText("反馈");
    view.setPlacehold("感谢使用Lumicot");
    view.setTextColor(187, 120, 50, 255);
    view.setFontSize(16);
    view.setVisible(true);
    EXPECT_EQ(view.getText(), "反馈");
    EXPECT_EQ(view.getPlacehold(), "感谢使用Lumicot");
    const auto& stored = host_.desktopTextView();
    EXPECT_TRUE(stored.isCreated());
    EXPECT_FLOAT_EQ(stored.getScale(), 1.5f);
    EXPECT_EQ(stored.getRect(), (std::array<int, 4>{10, 20, 300, 200}));
    EXPECT_EQ(stored.getTextColor(), (host::DesktopTextViewHelper::Rgba{187, 120, 50, 255}));
    EXPECT_TRUE(stored.isVisible());
}

} // namespace
