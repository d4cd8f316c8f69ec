// The application object: launch, background and foreground handlers around the SDL event loop.
#pragma once

#include <string>
#include <vector>

namespace engine {

class GLView;

// How a run is made, mostly from the command line.
struct RunOptions {
    // No window on screen: SDL's offscreen video driver and the dummy audio driver.
    bool headless = false;
    // A script of taps, drags, waits and shots (see ScriptRunner); implies a fixed frame time.
    std::string scriptFile;
    std::string shotsDir = ".";
    // Where the writable files go ("" = the platform's user data directory).
    std::string dataDir;
    // Stop after this many frames or seconds of game time (0 = no limit).
    long frameLimit = 0;
    double timeLimit = 0;
    // Step every frame by exactly one frame interval instead of the measured time.
    bool fixedFrameTime = false;
    // Where the recording audio backend writes what is played, one line each ("" = nowhere);
    // a run with one is silent, headless or not.
    std::string audioLogFile;
    // Arguments this parser did not recognise, in order, for the game.
    std::vector<std::string> rest;

    // Reads --headless, --script FILE, --shots DIR, --data-dir DIR, --frames N, --seconds S,
    // --fixed-dt and --audio-log FILE; false with a message on a missing or malformed value.
    static bool parse(int argc, char** argv, RunOptions& options, std::string* error);
};

// Subclassed by the game. run() starts SDL (headless or --audio-log: the recording audio
// backend; --data-dir: the writable path), calls the launch handler (which creates and
// installs the GL view when none exists), then loops: SDL events, one Director::mainLoop(dt)
// per frame interval, until the window closes, quit() is called, a limit is reached or the
// script ends. Minimising the window calls the background handler, restoring it the
// foreground handler; the handlers decide what stops (the game stops the frame loop).
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object (nullptr before it is constructed).
    static Application* getInstance();

    // Called once, after SDL has started; false ends the run with a failure.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // The process exit code: 0 after a normal end, 1 when start-up, the script or a shot fails.
    int run(const RunOptions& options);
    // run() with the options of the command line; 2 with a message when they are malformed.
    int run(int argc, char** argv);
    void quit() { quitRequested_ = true; }

    const RunOptions& getRunOptions() const { return options_; }
    bool isHeadless() const { return options_.headless; }
    bool isInBackground() const { return inBackground_; }

    // Handles one SDL event: quit, minimise/restore, then the GL view's input. Public so that
    // tests can feed events without a window system.
    void handleEvent(const void* sdlEvent);
    // What minimising and restoring the window do, also for scripts: going to the background
    // cancels the touches held down and calls the background handler, coming back calls the
    // foreground handler; each only when it changes where the application is.
    void enterBackground();
    void enterForeground();
    // One frame of `dt` seconds through the director.
    void stepFrame(float dt);

private:
    void pollEvents();
    int runScript(GLView& view);

    RunOptions options_;
    bool quitRequested_ = false;
    bool inBackground_ = false;
};

} // namespace engine
