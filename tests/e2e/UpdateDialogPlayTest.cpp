// The start of the game binary against a development server that asks for a required update:
// the dialog with the server's text comes up over the login screen, and its "确定" leaves the
// login screen running with the dialog gone.
#include "tests/e2e/ScriptedGame.h"

#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/ui/Button.h"
#include "game/app/DialogLayer.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using lumicot::test::ServerProcess;

// Pixels within `tolerance` of `colour` inside `design` (points, y up).
int pixelsNear(const engine::Image& image, const engine::Rect& design, engine::Color4B colour, int tolerance)
{
    int count = 0;
    // Design y grows upwards while image rows grow downwards from the top of a 640-high picture,
    // so the limits swap. The play button's rectangle, y 140 to 210, becomes rows 430 up to but
    // not including 500. Nothing is clipped here: the rectangle has to lie inside the image.
    for (int y = int(640 - design.getMaxY()); y < int(640 - design.getMinY()); ++y)
        for (int x = int(design.getMinX()); x < int(design.getMaxX()); ++x) {
            const uint32_t p = image.pixelAt(x, y);
            // Red is in the top byte, then green and blue; the lowest byte is ignored. 0xF69C3CFF
            // gives 246, 156, 60. Each channel has to be within the tolerance on its own.
            count += std::abs(int(p >> 24) - colour.r) <= tolerance && std::abs(int((p >> 16) & 0xFF) - colour.g) <= tolerance &&
                     std::abs(int((p >> 8) & 0xFF) - colour.b) <= tolerance;
        }
    return count;
}

class UpdateDialogPlayTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // FileUtils is one shared instance for the whole process, so the old paths are saved
        // before they are replaced and put back in TearDown. Otherwise later tests would search
        // the content directory of this one.
        savedPaths_ = engine::FileUtils::getInstance()->getSearchPaths();
        engine::FileUtils::getInstance()->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        work = temp.path();
        fs::create_directories(work / "data");
    }
    void TearDown() override
    {
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
        EngineTest::TearDown();
    }
    testing_support::TempDirectory temp;
    fs::path work;
    std::vector<std::string> savedPaths_;
};

TEST_F(UpdateDialogPlayTest, ARequiredUpdateShowsItsDialogAtStartAndItsButtonKeepsTheLoginScreen)
{
    ServerProcess server(work / "server", {"--update-code", "1", "--update-text", "发现新版本，请更新后再玩"});
    ASSERT_TRUE(server.start()) << "the development server did not start";
    // Where the one-button dialog puts its "确定".
    engine::RefPtr<DialogLayer> dialog = DialogLayer::createDialog(false, true);
    // The dialog built in the test process serves only to measure: its button gives the tap
    // position, so the script follows the layout instead of repeating coordinates.
    ASSERT_TRUE(dialog && dialog->getDoneButton());
    const engine::Size size = dialog->getDoneButton()->getContentSize();
    // The button's own centre, half its width and height, turned into the world coordinates that
    // the tap command takes.
    const engine::Vec2 done = dialog->getDoneButton()->convertToWorldSpace({size.width / 2, size.height / 2});
    char tap[64];
    std::snprintf(tap, sizeof tap, "tap %.0f %.0f\n", done.x, done.y);

    // The first shot comes before the wait for the server's answer. The dialog shot is timed from
    // the "answered" file, not from the start, so a slow server delays it instead of spoiling it;
    // after 30 s the await gives up.
    const std::string script = "wait 0.2\nshot before\nawait " + (work / "answered").string() +
                               " 30\nwait 1\nshot dialog\n" + tap + "wait 1.5\nshot after\n";
    {
        std::ofstream(work / "script.txt") << script;
    }
    // The last argument pairs the server's log line for the update request with the same
    // "answered" file that the script awaits. The two paths have to stay equal.
    const e2e::ScriptedRun run = e2e::runScripted(
        work,
        {"--headless", "--script", (work / "script.txt").string(), "--shots", (work / "shots").string(), "--data-dir",
         (work / "data").string()},
        {"LUMICOT_SERVER=" + server.httpBase()},
        {{"http GET /cgi/updateInfo status=200", 1, work / "answered", fs::path(work / "server.log")}});
    // The pictures are copied out of the temporary directory before the status is asserted, so a
    // failed run leaves its shots too. With the error code passed in, a missing shot does not
    // throw here; loading it below reports it.
    const fs::path kept = fs::path(LUMICOT_BINARY_DIR) / "shots" / "e2e_login";
    std::error_code ignored;
    fs::create_directories(kept, ignored);
    for (const char* name : {"before.png", "dialog.png", "after.png"})
        fs::copy_file(work / "shots" / name, kept / (std::string("update_") + name), fs::copy_options::overwrite_existing,
                      ignored);
    ASSERT_EQ(run.status, 0) << run.log;

    engine::RefPtr<engine::Image> before = engine::Image::create(), shown = engine::Image::create(),
                                  after = engine::Image::create();
    ASSERT_TRUE(before->initWithImageFile((work / "shots" / "before.png").string()));
    ASSERT_TRUE(shown->initWithImageFile((work / "shots" / "dialog.png").string()));
    ASSERT_TRUE(after->initWithImageFile((work / "shots" / "after.png").string()));
    // The login screen's orange play button, dimmed away under the dialog, back after "确定".
    const engine::Color4B playOrange{246, 156, 60, 255};
    const engine::Rect play{430, 140, 280, 70};
    // The rectangle holds 280 x 70 = 19600 pixels. More than 4000 orange ones, about a fifth,
    // means the button is showing; fewer than 100 means it is covered.
    EXPECT_GT(pixelsNear(*before, play, playOrange, 10), 4000);
    EXPECT_LT(pixelsNear(*shown, play, playOrange, 10), 100) << "the dialog covers the login screen";
    EXPECT_GT(pixelsNear(*after, play, playOrange, 10), 4000) << "the dialog is gone";
    // The login screen stays the running one: nothing goes on past it.
    EXPECT_EQ(e2e::occurrences(run.log, "LoginScene: enter"), 1) << run.log;
    EXPECT_EQ(run.log.find("RoomLoadScene"), std::string::npos);
}

} // namespace
