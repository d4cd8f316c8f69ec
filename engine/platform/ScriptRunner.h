// Scripted headless runs: taps, drags, typing, waits and screenshots stepped with a fixed frame time.
#pragma once

#include "engine/base/Geometry.h"

#include <sstream>
#include <string>
#include <vector>

namespace engine {

// What a script drives: one frame at a time, touches in design points, screenshots.
class ScriptHost {
public:
    enum class Phase { Began, Moved, Ended };
    struct TouchAt {
        int id;
        Vec2 point;
    };
    virtual ~ScriptHost() = default;
    virtual void injectTouch(Phase phase, int id, const Vec2& designPoint) = 0;
    // Several fingers in one event, as pinches need them; by default one event per finger.
    virtual void injectTouches(Phase phase, const std::vector<TouchAt>& touches)
    {
        for (const TouchAt& t : touches) injectTouch(phase, t.id, t.point);
    }
    // Keys a script can press besides typed text.
    enum class Key { Backspace, Return };
    // One typed character (UTF-8) as the keyboard sends it; true when a text field took it. By
    // default nothing takes it, as with no field holding the keyboard.
    virtual bool injectText(const std::string& /*utf8*/) { return false; }
    virtual bool injectKey(Key /*key*/) { return false; }
    // The application goes to the background or comes back, as when its window is minimised or
    // restored; false when this host has no application to do it with.
    virtual bool enterBackground() { return false; }
    virtual bool enterForeground() { return false; }
    virtual void stepFrame(float dt) = 0;
    // Saves the last drawn frame as a PNG.
    virtual bool saveScreenshot(const std::string& path) = 0;
};

// One command per line ('#' starts a comment anywhere on a line), decimal numbers, coordinates
// in design points with the origin at the bottom-left:
//   wait SECONDS                 step frames for that long
//   tap X Y                      touch down, one frame, touch up, one frame
//   drag X1 Y1 X2 Y2 [SECONDS]   down at the start, moves over that time (0.25 s), up at the end
//   pinch X Y D1 D2 [SECONDS]    two fingers around (X, Y) from D1 to D2 points apart
//   wheel X Y STEPS              what that many mouse-wheel steps at (X, Y) send
//   type TEXT                    type the rest of the line into the field holding the keyboard
//   key NAME                     press backspace or return
//   shot NAME                    save the last frame as DIR/NAME.png
//   await FILE [SECONDS]         step frames at the frame rate until FILE exists (60 s); fails after
//   background | foreground      the application's background or foreground handler, then a frame
//   quit                         stop (the end of the script stops too)
// Touch 0 held across commands, and points P that are either "X Y" or one "@name:args" token
// resolved when the command runs (ScriptPoints.h):
//   tap P | drag P1 P2 [SECONDS] | down P | move P [SECONDS] | up P
class ScriptRunner {
public:
    // A point of a command: written out, or named and resolved when the command runs.
    struct PointRef {
        Vec2 point;
        std::string name; // empty for a written point
        std::vector<std::string> args;
        std::string text; // as written, for messages
    };
    struct Command {
        enum class Kind { Wait, Tap, Drag, Pinch, Wheel, Type, Key, Shot, Await, Quit, Down, Move, Up, Background,
                          Foreground } kind;
        std::vector<float> numbers;
        std::string name;
        int line = 0;
        std::vector<PointRef> points;
    };

    static constexpr float kFrameTime = 1.0f / 60.0f;
    static constexpr float kDefaultDragSeconds = 0.25f;
    static constexpr float kDefaultAwaitSeconds = 60.0f;
    // The fingers of pinches, as the GL view's wheel uses them.
    static constexpr int kPinchIds[2] = {1, 2};

    // False with a message naming the line when a command is unknown or malformed.
    bool parse(const std::string& text, std::string* error);
    bool loadFile(const std::string& path, std::string* error);
    const std::vector<Command>& getCommands() const { return commands_; }

    // Runs every command against `host`, saving shots under `shotsDir` (created when missing).
    // Returns false when a screenshot could not be saved (the rest still runs) or an await timed
    // out (the run stops there); getError() then names the line.
    bool run(ScriptHost& host, const std::string& shotsDir);
    int getFramesRun() const { return frames_; }
    const std::string& getError() const { return error_; }

private:
    void step(ScriptHost& host);
    // Reads the text of `type` or the key of `key` from the rest of the line; false (with why)
    // when it is missing or not UTF-8.
    static bool parseTyping(Command& command, const std::string& rest, std::string* why);
    void type(ScriptHost& host, const Command& command);
    bool await(ScriptHost& host, const Command& command);
    bool switchApplication(ScriptHost& host, const Command& command);
    void pinch(ScriptHost& host, const Vec2& centre, float from, float to, int moves);
    // The commands that take points: tap, drag, down, move, up.
    static bool isPointCommand(const std::string& word);
    static bool parsePointCommand(const std::string& word, std::istringstream& words, Command& command,
                                  double& frames, std::string& why);
    bool runPointCommand(ScriptHost& host, const Command& command);
    bool resolve(const Command& command, const PointRef& ref, Vec2& out);
    std::vector<Command> commands_;
    bool touchDown_ = false;
    Vec2 touchAt_;
    int frames_ = 0;
    std::string error_;
};

} // namespace engine
