// The settings panel played through the built game against a development server process: a
// saved demo session, the server's configuration per case in a file (a restart reads it again),
// places computed from the layout files, and the shots kept in the build tree to be looked at.
#pragma once

#include "tests/e2e/ServedGame.h"
#include "tests/e2e/ShotPixels.h"

#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace e2e {

class SettingsPlay : public lumicot::test::EngineTest {
protected:
    static constexpr int64_t kPlayer = 10002; // 阿杰
    // The user card's head at the home room's top left opens the settings.
    static constexpr float kHeadX = 68, kHeadY = 568;

    void SetUp() override
    {
        EngineTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        savedPaths_ = files->getSearchPaths();
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        work = temp.path();
        data = work / "data";
        fs::create_directories(data);
        login = engine::ui::LayoutReader::widgetFromFile("LoginUI_1.json", {1136, 640});
        settings = engine::ui::LayoutReader::widgetFromFile("SettingUI_1.json", {1136, 640});
        developer = engine::ui::LayoutReader::widgetFromFile("SettingUI_2.json", {1136, 640});
        ASSERT_TRUE(login && settings && developer);
        configure({});
        server = std::make_unique<lumicot::test::ServerProcess>((work / "server").string(),
                                                                std::vector<std::string>{"--config", (work / "server.conf").string()});
    }
    void TearDown() override
    {
        server.reset();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
        EngineTest::TearDown();
    }

    // The server's settings for its next start, as KEY = VALUE lines.
    void configure(const std::vector<std::pair<std::string, std::string>>& settings)
    {
        std::ofstream out(work / "server.conf");
        for (const auto& [key, value] : settings) out << key << " = " << value << "\n";
    }
    bool restartServer(const std::vector<std::pair<std::string, std::string>>& settings)
    {
        server->stop();
        configure(settings);
        return server->start();
    }
    bool startWithSession()
    {
        return server->start() && saveDemoSession(*server, kPlayer, data);
    }

    static std::string tapAt(const engine::Vec2& point)
    {
        char line[64];
        std::snprintf(line, sizeof line, "tap %.0f %.0f\n", point.x, point.y);
        return line;
    }
    engine::Vec2 centreIn(engine::ui::Widget* layout, int tag)
    {
        engine::ui::Widget* widget = layout ? layout->seekWidgetByTag(tag) : nullptr;
        EXPECT_NE(widget, nullptr) << "tag " << tag;
        if (!widget) return {};
        const engine::Size size = widget->getContentSize();
        return widget->convertToWorldSpace({size.width / 2, size.height / 2});
    }
    // A widget's rectangle in shot pixels (top row 0), `inset` points in from every side.
    Region regionOf(engine::ui::Widget* layout, int tag, int inset = 0)
    {
        engine::ui::Widget* widget = layout ? layout->seekWidgetByTag(tag) : nullptr;
        EXPECT_NE(widget, nullptr) << "tag " << tag;
        if (!widget) return {0, 0, 0, 0};
        const engine::Size size = widget->getContentSize();
        const engine::Vec2 low = widget->convertToWorldSpace({0, 0});
        const engine::Vec2 high = widget->convertToWorldSpace({size.width, size.height});
        return {int(low.x) + inset, 640 - int(high.y) + inset, int(high.x) - inset, 640 - int(low.y) - inset};
    }
    std::string tapSetting(int tag) { return tapAt(centreIn(settings.get(), tag)); }
    std::string tapDeveloper(int tag) { return tapAt(centreIn(developer.get(), tag)); }
    // The option list's labels: "意见反馈" (the tap counter lies over it) and the version footer.
    std::string tapCounter()
    {
        engine::ui::Widget* options = settings->seekWidgetByTag(87);
        engine::ui::Widget* feedback = settings->seekWidgetByTag(90);
        return tapAt(options->convertToWorldSpace({20, feedback->getPositionY()}));
    }
    std::string tapFooter()
    {
        engine::ui::Widget* options = settings->seekWidgetByTag(87);
        return tapAt(options->convertToWorldSpace({options->getContentSize().width / 2, 51}));
    }
    // From the login screen's play button (the saved session resumes) to the home room and
    // into the settings. `mark` names the run's home-room marker.
    std::string toSettings(const std::string& mark)
    {
        return "wait 1\n" + tapAt(centreIn(login.get(), 2)) + "await " + mark + " 90\nwait 2\n" +
               tapAt({kHeadX, kHeadY}) + "wait 1\n";
    }
    static LogCue atHome(const std::string& mark) { return LogCue{"MyRoomScene: enter", 1, mark}; }

    // One start of the game on the data directory; the cues' markers of an earlier run are gone.
    // A cue's log named "server" is the server's. `options` go to the game's command line.
    ServedRun play(const std::string& script, std::vector<LogCue> cues, const std::vector<std::string>& options = {})
    {
        for (const LogCue& cue : cues) fs::remove(work / cue.marker);
        for (LogCue& cue : cues)
            if (cue.log == "server") cue.log = work / "server.log";
        return runServedGame(work, *server, data, script, cues, std::chrono::seconds(150), options);
    }

    // A shot of the last runs, also kept under the build tree's shots/e2e_settings.
    engine::RefPtr<engine::Image> shot(const std::string& name)
    {
        const fs::path file = work / "shots" / (name + ".png");
        const fs::path kept = fs::path(LUMICOT_BINARY_DIR) / "shots" / "e2e_settings";
        std::error_code ignored;
        fs::create_directories(kept, ignored);
        fs::copy_file(file, kept / (name + ".png"), fs::copy_options::overwrite_existing, ignored);
        engine::RefPtr<engine::Image> image = engine::Image::create();
        EXPECT_TRUE(image->initWithImageFile(file.string())) << name;
        return image;
    }
    // Pixels of `region` that differ between two shots by more than `tolerance` on a channel.
    static int differing(const engine::Image& a, const engine::Image& b, const Region& region, int tolerance = 8)
    {
        int count = 0;
        for (int y = region.top; y < region.bottom; ++y)
            for (int x = region.left; x < region.right; ++x) {
                const uint32_t p = a.pixelAt(x, y), q = b.pixelAt(x, y);
                for (int shift = 8; shift < 32; shift += 8)
                    if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > tolerance) {
                        ++count;
                        break;
                    }
            }
        return count;
    }
    static int area(const Region& region) { return (region.right - region.left) * (region.bottom - region.top); }

    testing_support::TempDirectory temp;
    fs::path work, data;
    engine::RefPtr<engine::ui::Widget> login, settings, developer;
    std::unique_ptr<lumicot::test::ServerProcess> server;

private:
    std::vector<std::string> savedPaths_;
};

} // namespace e2e
