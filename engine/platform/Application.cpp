// Start-up, the event loop and the minimise/restore handlers.
#include "engine/platform/Application.h"

#include "engine/audio/AudioPlayer.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/ScriptRunner.h"
#include "engine/platform/StartupChecks.h"
#include "engine/scene/Director.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace engine {

namespace {

// Parses the command line, brings up SDL, drives the frames and shuts everything down again. The
// data directory and audio log are checked before SDL starts; then the launch handler runs, and
// after it either a script or the timed loop takes over. Both drive the game through stepFrame, so
// events are polled before the director advances. Window events and quit() only change the quit
// and background flags or call the handlers; the timed loop looks at the quit flag between frames.
Application* instance = nullptr;

// std::stod stops at the first character it cannot use, so the count of used characters is
// compared with the length: "1.5s" uses 3 of 4 and is refused. Negative, infinite and NaN values
// fail too. `out` may have been overwritten even when the result is false.
bool parseNumber(const std::string& text, double& out)
{
    try {
        std::size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && std::isfinite(out) && out >= 0;
    } catch (const std::exception&) {
        return false;
    }
}

// A frame count is whole: "10.5" frames would be cut to 10 without a word.
bool parseCount(const std::string& text, long& out)
{
    // std::stol would accept "-5", "+5" or " 5", so anything but digits is turned away first.
    // Empty text needs its own test because the search finds no wrong character in it.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    try {
        // A string of digits too long for a long makes stol throw, which also ends as false.
        out = std::stol(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Drives the director for a script: touches go through the GL view.
class ViewScriptHost : public ScriptHost {
public:
    ViewScriptHost(Application& app, GLView& view) : app_(app), view_(view) {}
    void injectTouch(Phase phase, int id, const Vec2& point) override
    {
        // The table is indexed by the number behind Phase, so its order has to follow that enum.
        static constexpr EventTouch::EventCode codes[] = {EventTouch::EventCode::BEGAN, EventTouch::EventCode::MOVED,
                                                          EventTouch::EventCode::ENDED};
        view_.injectTouch(codes[int(phase)], id, point);
    }
    void injectTouches(Phase phase, const std::vector<TouchAt>& touches) override
    {
        static constexpr EventTouch::EventCode codes[] = {EventTouch::EventCode::BEGAN, EventTouch::EventCode::MOVED,
                                                          EventTouch::EventCode::ENDED};
        std::vector<TouchPoint> points;
        // The touches go to the view as one batch, so fingers moving together arrive in a single
        // call. Each point carries its design position and the same position converted to view
        // coordinates.
        for (const TouchAt& t : touches) points.push_back({t.id, t.point, view_.designToView(t.point)});
        view_.handleTouches(codes[int(phase)], points);
    }
    // Typing goes through the same SDL events a keyboard gives the view.
    bool injectText(const std::string& utf8) override
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // std::string::copy writes no terminator. The event starts zeroed and the last byte is
        // left out of the copy, so the text always ends in a zero.
        utf8.copy(event.text.text, sizeof event.text.text - 1);
        return view_.handleEvent(event);
    }
    bool injectKey(Key key) override
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key == Key::Return ? SDLK_RETURN : SDLK_BACKSPACE;
        event.key.keysym.scancode = key == Key::Return ? SDL_SCANCODE_RETURN : SDL_SCANCODE_BACKSPACE;
        return view_.handleEvent(event);
    }
    bool enterBackground() override
    {
        app_.enterBackground();
        return true;
    }
    bool enterForeground() override
    {
        app_.enterForeground();
        return true;
    }
    void stepFrame(float dt) override { app_.stepFrame(dt); }
    bool saveScreenshot(const std::string& path) override { return view_.saveScreenshot(path); }

private:
    Application& app_;
    GLView& view_;
};

} // namespace

bool RunOptions::parse(int argc, char** argv, RunOptions& options, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the operand after the current option and advances `i`, so the loop does not read
        // it again as an option: for "--frames 10 --headless" the next argument examined is
        // "--headless". It returns false when the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        double number = 0;
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--fixed-dt") {
            options.fixedFrameTime = true;
        } else if (arg == "--script") {
            if (!value(options.scriptFile)) return fail("--script needs a file");
        } else if (arg == "--shots") {
            if (!value(options.shotsDir)) return fail("--shots needs a directory");
        } else if (arg == "--data-dir") {
            if (!value(options.dataDir)) return fail("--data-dir needs a directory");
        } else if (arg == "--audio-log") {
            // An empty name is refused because run() takes an empty audioLogFile to mean that no
            // log was asked for.
            if (!value(options.audioLogFile) || options.audioLogFile.empty()) return fail("--audio-log needs a file");
        } else if (arg == "--frames") {
            if (!value(text) || !parseCount(text, options.frameLimit)) return fail("--frames needs a count");
        } else if (arg == "--seconds") {
            if (!value(text) || !parseNumber(text, number)) return fail("--seconds needs a number");
            options.timeLimit = number;
        } else {
            options.rest.push_back(arg);
        }
    }
    return true;
}

Application::Application()
{
    instance = this;
}

Application::~Application()
{
    // The latest object constructed is the current one; destroying an earlier one must not clear
    // the pointer to it.
    if (instance == this) instance = nullptr;
}

Application* Application::getInstance()
{
    return instance;
}

void Application::handleEvent(const void* sdlEvent)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    if (event.type == SDL_QUIT) {
        // This only raises a flag. The frame in progress is still finished before the loop in
        // run() sees it.
        quitRequested_ = true;
        return;
    }
    if (event.type == SDL_WINDOWEVENT) {
        // An event that changes the background state ends here and is not passed to the view; a
        // repeated one falls through to it.
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED && !inBackground_) {
            enterBackground();
            return;
        }
        // SHOWN counts as a return only while in the background, so the one sent when a window
        // first appears goes on to the view.
        if ((event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN) &&
            inBackground_) {
            enterForeground();
            return;
        }
    }
    if (GLView* view = GLView::getInstalled()) view->handleEvent(event);
}

void Application::enterBackground()
{
    if (inBackground_) return;
    // Set before the handler runs, so that isInBackground() already answers true inside it and a
    // nested call returns at once.
    inBackground_ = true;
    // A finger held down when the window goes away never comes up.
    if (TouchInput* input = Director::getInstance()->getTouchInput()) input->cancelAll();
    applicationDidEnterBackground();
}

void Application::enterForeground()
{
    if (!inBackground_) return;
    inBackground_ = false;
    applicationWillEnterForeground();
}

void Application::pollEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(&event);
}

void Application::stepFrame(float dt)
{
    // Input comes first so that a touch or key already waiting takes effect in this frame and not
    // the next.
    pollEvents();
    Director::getInstance()->mainLoop(dt);
}

// Takes the view by reference, so run() must have ruled out a missing view before calling it.
int Application::runScript(GLView& view)
{
    ScriptRunner runner;
    std::string error;
    if (!runner.loadFile(options_.scriptFile, &error)) {
        log("%s", error.c_str());
        return 1;
    }
    ViewScriptHost host(*this, view);
    bool ok = runner.run(host, options_.shotsDir);
    log("script: %d frames, %s", runner.getFramesRun(), ok ? "done" : "failed");
    return ok ? 0 : 1;
}

int Application::run(int argc, char** argv)
{
    RunOptions options;
    std::string error;
    if (!RunOptions::parse(argc, argv, options, &error)) {
        log("%s", error.c_str());
        // Nothing has been started yet, so there is nothing to shut down.
        return 2;
    }
    return run(options);
}

int Application::run(const RunOptions& options)
{
    options_ = options;
    // Cleared before the launch handler, so an earlier run's quit does not end this one, while a
    // quit() made during launch still keeps the loop from starting.
    quitRequested_ = false;
    if (options_.headless) {
        // SDL picks its drivers when the subsystems start, so the hints have to be in place before
        // SDL_Init.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    // The game cannot run without its writable files; finding out at the first save would lose
    // what the player did until then.
    const std::string dataDir =
        options_.dataDir.empty() ? FileUtils::getInstance()->getWritablePath() : options_.dataDir;
    std::string reason;
    if (!checkWritableDirectory(dataDir, &reason)) {
        log("cannot use %s as the data directory: %s", dataDir.c_str(), reason.c_str());
        return 1;
    }
    // A test reads this file after the run: one that cannot be written must not pass as a run
    // that played nothing.
    std::unique_ptr<RecordingAudioBackend> recording;
    // A headless run records even without a log file; logTo is called only when a file was named.
    if (options_.headless || !options_.audioLogFile.empty()) {
        recording = std::make_unique<RecordingAudioBackend>();
        if (!options_.audioLogFile.empty() && !recording->logTo(options_.audioLogFile, &reason)) {
            log("cannot write the audio log %s: %s", options_.audioLogFile.c_str(), reason.c_str());
            return 1;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        log("Application: SDL cannot start: %s", SDL_GetError());
        return 1;
    }
    // Without a display SDL quietly falls back to a driver that shows nothing, and the game would
    // run unseen until killed.
    if (!options_.headless && isInvisibleVideoDriver(SDL_GetCurrentVideoDriver())) {
        log("%s", kNoDisplayMessage);
        SDL_Quit();
        return 1;
    }
    // Nothing to hear: the silent backend records what would have played.
    if (recording) AudioPlayer::getInstance()->setBackend(std::move(recording));
    // Done before the launch handler, so files the game opens at launch already use this
    // directory.
    if (!options_.dataDir.empty()) FileUtils::getInstance()->setWritablePath(options_.dataDir);
    // From here on a failure sets `status` instead of returning, so that every outcome passes
    // through the shutdown at the end.
    int status = 0;
    if (!applicationDidFinishLaunching()) {
        log("Application: the launch handler failed");
        status = 1;
    }
    GLView* view = GLView::getInstalled();
    if (status == 0 && !view) {
        log("Application: no GL view after launch");
        status = 1;
    }
    if (status == 0 && !options_.scriptFile.empty()) {
        status = runScript(*view);
    } else if (status == 0) {
        using Clock = std::chrono::steady_clock;
        // Taken after the launch handler, so loading time does not count towards the first frame.
        auto last = Clock::now();
        double gameTime = 0;
        long frames = 0;
        while (!quitRequested_) {
            // Asked again for each frame, so a new interval set by the game applies from the next
            // one.
            double interval = Director::getInstance()->getAnimationInterval();
            double dt = interval;
            if (!options_.fixedFrameTime) {
                auto now = Clock::now();
                // Measured from the start of the previous frame, so its sleep is included: 6 ms of
                // work and 10 ms of sleep give a step of about 16 ms.
                dt = std::chrono::duration<double>(now - last).count();
                last = now;
            }
            stepFrame(float(dt));
            gameTime += dt;
            ++frames;
            // Tested after the step, so a limit of one frame still runs one. With a fixed interval
            // of 0.25 s and a limit of 1 s the loop ends after the fourth frame.
            if ((options_.frameLimit > 0 && frames >= options_.frameLimit) ||
                (options_.timeLimit > 0 && gameTime >= options_.timeLimit)) {
                break;
            }
            if (!options_.fixedFrameTime) {
                // Sleep out the rest of the interval (the whole of it while in the background).
                auto spent = Clock::now() - last;
                // With a 16 ms interval and 6 ms spent, 10 ms are left to sleep. A frame that
                // overran gives a negative rest, and the next one starts at once.
                auto wait = std::chrono::duration<double>(interval) - spent;
                if (wait.count() > 0) std::this_thread::sleep_for(wait);
            }
        }
    }
    // The director goes first, while the view and SDL still exist for whatever it releases; the
    // view goes before SDL for the same reason.
    Director::destroyInstance();
    GLView::install(nullptr);
    SDL_Quit();
    return status;
}

} // namespace engine
