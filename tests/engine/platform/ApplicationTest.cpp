// The application loop: launch, limits, scripted headless runs, background and foreground.
#include "tests/support/ScratchDirectory.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/label/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Application.h"
#include "engine/platform/GLView.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextField.h"
#include "tests/support/EngineTest.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Drives engine::Application through headless runs and checks what is left afterwards: exit codes,
// frame counts, a saved picture, typed text, an audio log and handler calls. TestApp builds one
// small scene at launch and records what reaches it, so a test sets its switches before run() and
// reads its records after. Input comes from script files written by the fixture, from limits in
// RunOptions, or from SDL events handed straight to handleEvent. The last test covers the
// command-line parser on its own.
const std::string kFont = LUMICOT_SOURCE_DIR "/content/userinterface/font/FZY4JW--GB1-0.TTF";
// The shot test counts pixels of this colour to tell that the title was drawn.
const engine::Color4B kTitleColour{112, 77, 40, 255};

// The lambdas in the scene capture this, so the object has to outlive the run that uses them.
class TestApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override
    {
        // Counted before the failure switch, so 0 means that run() stopped before it reached the
        // launch.
        ++launches;
        if (failLaunch) return false;
        // A view already installed is used again; otherwise one is created, and the launch fails
        // if there is still none.
        if (!engine::GLView::getInstalled()) engine::GLView::install(engine::GLView::create("Lumicot"));
        auto* view = engine::GLView::getInstalled();
        if (!view) return false;
        view->setDesignResolutionSize(1136, 640, engine::ResolutionPolicy::FIXED_HEIGHT);
        auto* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create({250, 240, 220, 255}), -1);
        auto* title = engine::Label::createWithTTF("Lumicot 家居", kFont, 40);
        title->setTextColor(kTitleColour);
        title->setPosition({568, 400});
        scene->addChild(title);
        // A plain copy in world coordinates, which the pixel check can use once the run is over,
        // without the label.
        titleRect = title->getNodeToWorldTransform().applyToRect({{0, 0}, title->getContentSize()});
        scene->schedule([this](float dt) { ++frames; elapsed += dt; }, "count");
        if (withField) {
            field = engine::ui::TextField::create("", kFont, 30);
            field->setContentSize({300, 60});
            field->setPosition({568, 200});
            // Copies the text out on each change, so the test reads typed after the run and not
            // the field.
            field->addEventListener([this](engine::Ref*, engine::ui::TextField::EventType) { typed = field->getString(); });
            scene->addChild(field);
        }
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
            // Both ends of a touch are appended, so one tap leaves two points.
            touches.push_back(touch->getLocation());
            return true;
        };
        listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { touches.push_back(touch->getLocation()); };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        engine::Director::getInstance()->runWithScene(scene);
        if (!effectOnLaunch.empty()) engine::AudioPlayer::getInstance()->playEffect(effectOnLaunch);
        return true;
    }
    void applicationDidEnterBackground() override { log += "B"; }
    void applicationWillEnterForeground() override { log += "F"; }

    bool failLaunch = false;
    bool withField = false;
    std::string effectOnLaunch;
    engine::ui::TextField* field = nullptr;
    std::string typed; // the field's text after its last change
    int launches = 0;
    // Ticks of the scene's timer, one fewer than the frames run, since the first frame gives no
    // tick.
    int frames = 0;
    double elapsed = 0;
    std::string log;
    engine::Rect titleRect;
    std::vector<engine::Vec2> touches;
};

class ApplicationTest : public lumicot::test::EngineTest {
protected:
    // The temporary stream closes at the end of its statement, so the text is written out before
    // run() opens the file. Each call overwrites the same script.
    std::string writeScript(const std::string& text)
    {
        std::string path = testing_support::scratchDirectory() + "app_script.txt";
        std::ofstream(path) << text;
        return path;
    }
    engine::RunOptions headless()
    {
        engine::RunOptions options;
        options.headless = true;
        return options;
    }
};

TEST_F(ApplicationTest, ScriptedHeadlessRunSavesTheShot)
{
    auto shots = std::filesystem::path(testing_support::scratchDirectory()) / "app_shots";
    // A shot left by an earlier run must not pass for this one's.
    std::filesystem::remove_all(shots);
    TestApp app;
    engine::RunOptions options = headless();
    // The wait takes 60 frames of 1/60 s; the other two of the 62 go to the steps after it.
    options.scriptFile = writeScript("wait 1\nshot start\ntap 100 200\n");
    options.shotsDir = shots.string();
    ASSERT_EQ(app.run(options), 0);
    EXPECT_EQ(app.launches, 1);
    EXPECT_EQ(app.frames, 61); // 62 frames; the first shows the scene, its timers tick from the next
    // fixedFrameTime is not set here, yet the sum must come to 61/60 s: a scripted headless run
    // steps by 1/60 s whatever the real clock says.
    EXPECT_NEAR(app.elapsed, 61.0 / 60.0, 1e-4);
    EXPECT_EQ(app.touches, (std::vector<engine::Vec2>{{100, 200}, {100, 200}})); // the tap, in design points

    engine::RefPtr<engine::Image> shot = engine::Image::create();
    ASSERT_TRUE(shot->initWithImageFile((shots / "start.png").string()));
    EXPECT_EQ(shot->getWidth(), 1136);
    EXPECT_EQ(shot->getHeight(), 640);
    int ink = 0;
    const engine::Rect& r = app.titleRect;
    // World y runs up from the bottom and image rows run down from the top, so a top edge at y 420
    // becomes row 640 - 420 = 220.
    for (int y = int(640 - r.getMaxY()); y < int(640 - r.getMinY()); ++y) {
        for (int x = int(r.getMinX()); x < int(r.getMaxX()); ++x) {
            uint32_t p = shot->pixelAt(x, y);
            // Pixels are packed with red in the top byte and alpha in the lowest. Each colour
            // channel may be off by at most 9, which leaves out strongly blended glyph edges.
            ink += std::abs(int(p >> 24) - kTitleColour.r) < 10 && std::abs(int((p >> 16) & 0xFF) - kTitleColour.g) < 10 &&
                   std::abs(int((p >> 8) & 0xFF) - kTitleColour.b) < 10;
        }
    }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(shot->pixelAt(5, 5), 0xFAF0DCFFu); // the backdrop, alpha kept opaque
}

// Typing reaches a text field through the view's keyboard events, as a keyboard's would: only
// once a tap has given the field the keyboard, backspace takes a character, return lets go.
TEST_F(ApplicationTest, ScriptedTypingReachesTheTappedField)
{
    TestApp app;
    app.withField = true;
    engine::RunOptions options = headless();
    // "lost" comes before the tap and is dropped; 100022 loses its last digit to backspace and
    // becomes 10002; 密码 is appended; "after" follows return, when the field no longer has the
    // keyboard.
    options.scriptFile = writeScript("type lost\ntap 568 200\ntype 100022\nkey backspace\ntype 密码\nkey return\ntype after\n");
    ASSERT_EQ(app.run(options), 0);
    EXPECT_EQ(app.typed, "10002密码");
}

TEST_F(ApplicationTest, FrameLimitStopsTheLoop)
{
    TestApp app;
    engine::RunOptions options = headless();
    auto data = std::filesystem::path(testing_support::scratchDirectory()) / "app_data";
    options.dataDir = data.string();
    // run() replaces the writable path for the whole process, so it is put back before the test
    // ends.
    std::string savedWritable = engine::FileUtils::getInstance()->getWritablePath();
    options.frameLimit = 5;
    options.fixedFrameTime = true;
    EXPECT_EQ(app.run(options), 0);
    EXPECT_EQ(app.frames, 4); // the first frame shows the scene; its timers tick from the next
    EXPECT_EQ(engine::FileUtils::getInstance()->getWritablePath(), data.string() + "/");
    EXPECT_NE(dynamic_cast<engine::RecordingAudioBackend*>(&engine::AudioPlayer::getInstance()->backend()), nullptr);
    engine::FileUtils::getInstance()->setWritablePath(savedWritable);
    // The launch installed a view, and run() must have taken it down again, so that the next
    // application creates its own.
    EXPECT_EQ(engine::GLView::getInstalled(), nullptr);
}

// A refused launch and a faulty script give 1, while a command line that cannot be parsed gives 2.
TEST_F(ApplicationTest, FailuresGiveAnExitCodeOfOne)
{
    TestApp failing;
    failing.failLaunch = true;
    EXPECT_EQ(failing.run(headless()), 1);

    TestApp badArguments;
    // --frames stands last without its number, so parsing fails and the launch is not reached.
    const char* argv[] = {"lumicot-game", "--headless", "--frames"};
    EXPECT_EQ(badArguments.run(3, const_cast<char**>(argv)), 2);
    EXPECT_EQ(badArguments.launches, 0);

    TestApp badScript;
    engine::RunOptions options = headless();
    // The fault is on the second line, yet no frame may run: the script is checked as a whole
    // before its first step.
    options.scriptFile = writeScript("wait 1\nfly 2\n");
    EXPECT_EQ(badScript.run(options), 1);
    EXPECT_EQ(badScript.frames, 0);
}

// --audio-log: what reaches the recording backend goes to the file; a file that cannot be
// written stops the run before the launch, as the test reading it would see nothing played.
TEST_F(ApplicationTest, AudioLogRecordsWhatIsPlayedOrStopsTheRun)
{
    const auto dir = std::filesystem::path(testing_support::scratchDirectory()) / "app_audio";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string effect = LUMICOT_SOURCE_DIR "/content/real_9.mp3";
    TestApp app;
    app.effectOnLaunch = effect;
    engine::RunOptions options = headless();
    // Without a script, the frame limit is what ends the run.
    options.frameLimit = 2;
    options.fixedFrameTime = true;
    options.audioLogFile = (dir / "audio.log").string();
    ASSERT_EQ(app.run(options), 0);
    std::ifstream in(dir / "audio.log");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The whole file is compared, so a second entry or a missing line end would fail too.
    EXPECT_EQ(text, "effect " + effect + "\n");

    TestApp refused;
    // The parent directory does not exist, so the log cannot be opened.
    options.audioLogFile = (dir / "no-such-dir" / "audio.log").string();
    EXPECT_EQ(refused.run(options), 1);
    EXPECT_EQ(refused.launches, 0);
}

// A script's background and foreground reach the handlers minimising and restoring reach.
TEST_F(ApplicationTest, ScriptedBackgroundAndForegroundCallTheHandlers)
{
    TestApp app;
    engine::RunOptions options = headless();
    // Each wait of 0.05 s is three frames at 1/60 s. The repeated background and foreground call
    // no handler but still take a frame: 10 frames in all, so 9 ticks.
    options.scriptFile = writeScript("wait 0.05\nbackground\nbackground\nwait 0.05\nforeground\nforeground\n");
    ASSERT_EQ(app.run(options), 0);
    EXPECT_EQ(app.log, "BF") << "each once, as a second minimise or restore does nothing";
    EXPECT_FALSE(app.isInBackground());
    EXPECT_EQ(app.frames, 3 + 1 + 1 + 3 + 1 + 1 - 1) << "each switch steps one frame; timers tick from the second";
}

TEST_F(ApplicationTest, MinimiseAndRestoreCallTheHandlersOnce)
{
    TestApp app;
    // Events are built by hand and passed straight in, so this needs neither a window nor a run.
    SDL_Event minimise{};
    minimise.type = SDL_WINDOWEVENT;
    minimise.window.event = SDL_WINDOWEVENT_MINIMIZED;
    SDL_Event restore = minimise;
    restore.window.event = SDL_WINDOWEVENT_RESTORED;
    app.handleEvent(&restore); // not in the background: nothing
    app.handleEvent(&minimise);
    app.handleEvent(&minimise);
    EXPECT_TRUE(app.isInBackground());
    app.handleEvent(&restore);
    app.handleEvent(&restore);
    EXPECT_EQ(app.log, "BF");
    EXPECT_FALSE(app.isInBackground());
    // app is the current instance although run() was never called.
    EXPECT_EQ(engine::Application::getInstance(), &app);
}

TEST(RunOptionsTest, CommandLine)
{
    // --visitor is unknown to the parser: it goes to rest instead of failing, and the program name
    // is left out of rest.
    const char* argv[] = {"lumicot-game", "--headless", "--script", "s.txt", "--shots", "out", "--visitor",
                          "--data-dir", "/tmp/d", "--frames", "10", "--seconds", "2.5", "--fixed-dt",
                          "--audio-log", "a.log"};
    engine::RunOptions options;
    std::string error;
    ASSERT_TRUE(engine::RunOptions::parse(int(std::size(argv)), const_cast<char**>(argv), options, &error)) << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.scriptFile, "s.txt");
    EXPECT_EQ(options.shotsDir, "out");
    EXPECT_EQ(options.dataDir, "/tmp/d");
    EXPECT_EQ(options.frameLimit, 10);
    EXPECT_DOUBLE_EQ(options.timeLimit, 2.5);
    EXPECT_TRUE(options.fixedFrameTime);
    EXPECT_EQ(options.audioLogFile, "a.log");
    EXPECT_EQ(options.rest, std::vector<std::string>{"--visitor"});

    // In turn: a missing value, a value that is not a number, a negative time, a missing file name
    // and an empty one.
    for (std::vector<const char*> bad : {std::vector<const char*>{"x", "--script"},
                                         std::vector<const char*>{"x", "--frames", "many"},
                                         std::vector<const char*>{"x", "--seconds", "-1"},
                                         std::vector<const char*>{"x", "--audio-log"},
                                         std::vector<const char*>{"x", "--audio-log", ""}}) {
        engine::RunOptions ignored;
        EXPECT_FALSE(engine::RunOptions::parse(int(bad.size()), const_cast<char**>(bad.data()), ignored, &error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
