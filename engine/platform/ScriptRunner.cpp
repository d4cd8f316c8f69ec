// Parsing and stepping of test scripts.
#include "engine/platform/ScriptRunner.h"

#include "engine/base/Log.h"
#include "engine/platform/GLView.h"
#include "engine/platform/ScriptPoints.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

namespace engine {

namespace {

// A hair below a whole frame still counts as one, so "wait 1" is exactly 60 frames.
double framesFor(double seconds)
{
    // Dividing by the frame time and rounding up gives a part frame a whole one: 0.02 s is about
    // 1.2 frames and takes 2. The small subtraction absorbs float rounding, so that a quotient
    // just above a whole number does not add a frame. A tiny positive time can still come out as
    // 0, which is why callers that divide by the result raise it to at least 1.
    return seconds <= 0 ? 0 : std::ceil(seconds / ScriptRunner::kFrameTime - 1e-3);
}

// Plain decimal numbers only: "12", "-3", "0.5", ".5"; no exponents, hexadecimal, inf or nan,
// which the standard conversions would take.
bool isDecimal(const std::string& word)
{
    // The pattern is built once and kept between calls. It must match the whole word, so "5."
    // passes while "+5", "-" and "5px" do not.
    static const std::regex decimal(R"(-?([0-9]+(\.[0-9]*)?|\.[0-9]+))");
    return std::regex_match(word, decimal);
}

// The byte length of the UTF-8 character at `at`, 0 when none starts there (a stray or missing
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t characterAt(const std::string& text, std::size_t at)
{
    // The caller keeps `at` within the text. The lead byte alone sets the length, and the ranges
    // start at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || text.size() - at < length) return 0;
    // The mask strips the length marker from the lead byte, and the loop then adds six bits per
    // continuation byte. For C3 A9 the length is 2, the mask is 0x1F, and 3 shifted by six plus
    // 0x29 gives U+00E9.
    unsigned long cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    // The lead byte does not rule out everything: E0 80 80 has a valid shape but decodes to 0,
    // below the 0x800 a three-byte form needs, and F4 90 80 80 decodes to 0x110000, past the last
    // code point.
    if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

// Checks the words after `type` or `key` while parsing, so that a bad script is refused before its
// first frame. The kind must already be set in `command`, and `why` must not be null, since it is
// written without a check. The result goes into command.name for type() to use.
bool ScriptRunner::parseTyping(Command& command, const std::string& rest, std::string* why)
{
    const std::size_t first = rest.find_first_not_of(" \t");
    const std::size_t last = rest.find_last_not_of(" \t\r");
    const std::string text = first == std::string::npos ? std::string() : rest.substr(first, last - first + 1);
    if (command.kind == Command::Kind::Key) {
        if (text != "backspace" && text != "return") {
            *why = "key takes backspace or return";
            return false;
        }
        command.name = text;
        return true;
    }
    if (text.empty()) {
        *why = "type needs a text";
        return false;
    }
    // Walks the text character by character with the same function that type() later splits it
    // with. A text that passes here therefore never gives type() a length of 0, which would keep
    // its loop from advancing.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = characterAt(text, at);
        if (length == 0) {
            *why = "type takes UTF-8 text";
            return false;
        }
        at += length;
    }
    command.name = text;
    return true;
}

// Plays a `type` or `key` command that parseTyping() has accepted. However long the text is, it
// costs a single frame, and parse() counts one frame for it. Typing that nobody takes is logged
// but does not fail the run.
void ScriptRunner::type(ScriptHost& host, const Command& command)
{
    // One event per character, as a keyboard sends them, then one frame for the field to show it.
    bool taken = true;
    if (command.kind == Command::Kind::Key) {
        taken = host.injectKey(command.name == "return" ? ScriptHost::Key::Return : ScriptHost::Key::Backspace);
    } else {
        for (std::size_t at = 0; at < command.name.size();) {
            const std::size_t length = characterAt(command.name, at);
            // The call stands before `&& taken` on purpose: the other way round, one refused
            // character would short-circuit and the rest would never be sent.
            taken = host.injectText(command.name.substr(at, length)) && taken;
            at += length;
        }
    }
    // A keyboard would drop it too, but a script that types into nothing has lost its way.
    if (!taken) log("script line %d: no text field holds the keyboard; the typing went nowhere", command.line);
    step(host);
}

// Replaces the commands with those of `text`, checking words, numbers and total length before
// anything runs. On failure the list is left empty, so no half-read script can be run. `error` may
// be null. An empty script is valid and yields no commands.
bool ScriptRunner::parse(const std::string& text, std::string* error)
{
    commands_.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    double totalFrames = 0;
    // `number` is captured by reference, so the message names the line being read when the failure
    // is found.
    auto fail = [&](const std::string& why) {
        if (error) *error = "script line " + std::to_string(number) + ": " + why;
        commands_.clear();
        return false;
    };
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so that messages give the line as an
        // editor shows it.
        ++number;
        // A comment runs from its '#' to the end of the line, wherever it starts.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        // The kind starts as Quit, so the chain below has no branch that sets it; it only has to
        // let the word "quit" past the unknown-command check.
        Command command{Command::Kind::Quit, {}, {}, number, {}};
        std::size_t minimum = 0, maximum = 0;
        // Commands that take points are parsed apart, because a point may be one @name:args token
        // instead of two numbers. `words` has already given up the command word, so the parser
        // sees just what follows it.
        if (isPointCommand(word)) {
            std::string why;
            double frames = 0;
            if (!parsePointCommand(word, words, command, frames, why)) return fail(why);
            totalFrames += frames;
            if (totalFrames > double(std::numeric_limits<int>::max()))
                return fail(word + " goes beyond the frame counter's range");
            commands_.push_back(command);
            continue;
        }
        if (word == "wait") {
            command.kind = Command::Kind::Wait;
            minimum = maximum = 1;
        } else if (word == "tap") {
            command.kind = Command::Kind::Tap;
            minimum = maximum = 2;
        } else if (word == "drag") {
            command.kind = Command::Kind::Drag;
            minimum = 4;
            maximum = 5;
        } else if (word == "pinch") {
            command.kind = Command::Kind::Pinch;
            minimum = 4;
            maximum = 5;
        } else if (word == "wheel") {
            command.kind = Command::Kind::Wheel;
            minimum = maximum = 3;
        } else if (word == "type" || word == "key") {
            command.kind = word == "type" ? Command::Kind::Type : Command::Kind::Key;
            std::string rest, why;
            // Takes the rest of the line whole rather than word by word, which keeps the spaces
            // inside the text. The line was already cut at '#', so typed text cannot contain that
            // character.
            std::getline(words, rest);
            if (!parseTyping(command, rest, &why)) return fail(why);
            totalFrames += 1;
            if (totalFrames > double(std::numeric_limits<int>::max()))
                return fail(word + " goes beyond the frame counter's range");
            commands_.push_back(command);
            continue;
        } else if (word == "shot") {
            command.kind = Command::Kind::Shot;
            if (!(words >> command.name)) return fail("shot needs a name");
            if (command.name.find('/') != std::string::npos || command.name.find("..") != std::string::npos)
                return fail("shot names stay inside the shots directory");
        } else if (word == "await") {
            // The file is a single word, so its path cannot contain spaces. The minimum stays 0
            // and the maximum becomes 1, which makes the time-out optional.
            command.kind = Command::Kind::Await;
            if (!(words >> command.name)) return fail("await needs a file");
            maximum = 1;
        } else if (word == "background" || word == "foreground") {
            command.kind = word == "background" ? Command::Kind::Background : Command::Kind::Foreground;
        } else if (word != "quit") {
            return fail("unknown command '" + word + "'");
        }
        std::vector<double> values;
        std::string value;
        while (words >> value) {
            if (command.kind == Command::Kind::Shot || command.kind == Command::Kind::Quit ||
                command.kind == Command::Kind::Background || command.kind == Command::Kind::Foreground)
                return fail("unexpected '" + value + "'");
            // Hundreds of digits are decimal too, but beyond a double's range.
            const double parsed = isDecimal(value) ? std::strtod(value.c_str(), nullptr) : NAN;
            if (!std::isfinite(parsed)) return fail("'" + value + "' is not a number");
            values.push_back(parsed);
        }
        if (values.size() < minimum || values.size() > maximum)
            return fail(word + " takes " + std::to_string(minimum) +
                        (maximum > minimum ? " or " + std::to_string(maximum) : std::string()) + " numbers");
        double seconds = 0, frames = 0;
        // The frame counts here have to agree with what run() steps for the same command, because
        // the range check below relies on them. Change one together with the other.
        switch (command.kind) {
        case Command::Kind::Wait: seconds = values[0]; frames = framesFor(seconds); break;
        case Command::Kind::Tap: frames = 2; break;
        case Command::Kind::Drag:
            seconds = values.size() == 5 ? values[4] : kDefaultDragSeconds;
            frames = std::max(1.0, framesFor(seconds)) + 2;
            break;
        case Command::Kind::Pinch:
            seconds = values.size() == 5 ? values[4] : kDefaultDragSeconds;
            // The three extra frames are the touch down, the first move at the starting spread and
            // the release. The default 0.25 s gives 15 moves, so 18 frames.
            frames = std::max(1.0, framesFor(seconds)) + 3;
            if (values[2] < 0 || values[3] < 0) return fail("negative distance");
            break;
        case Command::Kind::Wheel:
            if (values[2] != std::trunc(values[2])) return fail("wheel steps are whole");
            // A wheel step costs one frame whichever way it turns, so -3 counts as 3.
            frames = std::abs(values[2]);
            break;
        case Command::Kind::Background:
        case Command::Kind::Foreground: frames = 1; break;
        case Command::Kind::Await:
            seconds = values.empty() ? kDefaultAwaitSeconds : values[0];
            frames = framesFor(seconds) + 1;
            // The default is stored as if it had been written, because await() reads numbers[0]
            // without asking whether it is there.
            if (values.empty()) values.push_back(kDefaultAwaitSeconds);
            break;
        default: break;
        }
        if (seconds < 0) return fail("negative duration");
        // Every frame of the script is counted in an int; a script that would run past its range
        // (a wait of more than a year) is a mistake, not something to wrap around.
        totalFrames += frames;
        if (totalFrames > double(std::numeric_limits<int>::max()))
            return fail(word + " goes beyond the frame counter's range");
        for (double v : values) command.numbers.push_back(float(v));
        commands_.push_back(command);
    }
    return true;
}

// Reads the whole file and hands it to parse(). The command list is changed only there, so a path
// that cannot be opened leaves the earlier commands in place.
bool ScriptRunner::loadFile(const std::string& path, std::string* error)
{
    std::error_code ignored;
    // A directory opens like a file and reads as nothing, which would run an empty script.
    if (std::filesystem::is_directory(path, ignored)) {
        if (error) *error = "cannot read script " + path + ": it is a directory";
        return false;
    }
    std::ifstream file(path);
    if (!file) {
        if (error) *error = "cannot read script " + path;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        if (error) *error = "cannot read script " + path;
        return false;
    }
    return parse(text.str(), error);
}

// The commands advance the host through here, which keeps frames_ equal to the frames stepped
// since run() began.
void ScriptRunner::step(ScriptHost& host)
{
    host.stepFrame(kFrameTime);
    ++frames_;
}

// Plays a two-finger pinch with one event and one frame per stage, `moves` + 3 frames in all.
// `moves` must be at least 1 for the spread to reach `to` before the release. The finger ids
// differ from touch 0, so a touch held by `down` keeps its own id.
void ScriptRunner::pinch(ScriptHost& host, const Vec2& centre, float from, float to, int moves)
{
    using Phase = ScriptHost::Phase;
    // Both fingers on a horizontal line through the centre, in every event; a first move at
    // the starting spread, as real fingers report before they move apart.
    auto fingers = [&](float distance) {
        // The distance is between the fingers, so each sits half of it from the centre: around x =
        // 400 with a distance of 100 they are at 350 and 450.
        return std::vector<ScriptHost::TouchAt>{{kPinchIds[0], centre - Vec2(distance / 2, 0)},
                                                {kPinchIds[1], centre + Vec2(distance / 2, 0)}};
    };
    host.injectTouches(Phase::Began, fingers(from));
    step(host);
    host.injectTouches(Phase::Moved, fingers(from));
    step(host);
    for (int i = 1; i <= moves; ++i) {
        host.injectTouches(Phase::Moved, fingers(from + (to - from) * (float(i) / float(moves))));
        step(host);
    }
    host.injectTouches(Phase::Ended, fingers(to));
    step(host);
}

// Steps frames until the file exists, and returns false with error_ set when it does not appear in
// time. A file that is already there costs no frame. The path is used as written, so a relative
// one depends on the working directory.
bool ScriptRunner::await(ScriptHost& host, const Command& command)
{
    // Paced at the frame rate, so that game time keeps up with the clock while something outside
    // (a test acting on a server) takes its time; the time-out is on the clock.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto limit = std::chrono::duration<double>(command.numbers[0]);
    const auto frame = std::chrono::duration<double>(kFrameTime);
    // Caps the frames at what parse() counted for this command: `await FILE 2` allows 120 + 1.
    const double maxFrames = framesFor(command.numbers[0]) + 1;
    std::error_code ignored;
    for (int stepped = 0;; ++stepped) {
        // The file is looked for before the time-out is tested, so one that appears during the
        // last sleep still counts, and a time-out of 0 still gets one look. An error while looking
        // counts as not there yet.
        if (std::filesystem::exists(command.name, ignored)) return true;
        if (Clock::now() - start >= limit || stepped >= maxFrames) break;
        step(host);
        // The wake-up time is worked out from the start, not from the last frame, so small delays
        // do not add up. After a slow frame the time may already be past, and the loop catches up
        // without sleeping.
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(frame * (stepped + 1)));
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", command.numbers[0]);
    error_ = "script line " + std::to_string(command.line) + ": " + command.name + " did not appear within " +
             seconds + " s";
    log("%s", error_.c_str());
    return false;
}

// Asks the host to switch and then steps one frame. A host that keeps ScriptHost's defaults
// answers false, which ends the run with an error.
bool ScriptRunner::switchApplication(ScriptHost& host, const Command& command)
{
    const bool background = command.kind == Command::Kind::Background;
    if (!(background ? host.enterBackground() : host.enterForeground())) {
        error_ = "script line " + std::to_string(command.line) + ": " + (background ? "background" : "foreground") +
                 " needs an application to switch";
        log("%s", error_.c_str());
        return false;
    }
    // Going to the background cancels a touch held down: it never comes up, as a real finger's.
    if (background) touchDown_ = false;
    step(host);
    return true;
}

// Keep this list in step with the table in parsePointCommand(): a word accepted here but missing
// there would make its lookup throw.
bool ScriptRunner::isPointCommand(const std::string& word)
{
    return word == "tap" || word == "drag" || word == "down" || word == "move" || word == "up";
}

// Reads the tokens left on the line as one or two points, then an optional duration for `drag` and
// `move`. For "drag @widget:ok 10 20 0.5" the first point takes one token, the second takes two,
// and 0.5 is the duration. Named points are only split here; whether the name is known shows when
// the command runs.
bool ScriptRunner::parsePointCommand(const std::string& word, std::istringstream& words, Command& command,
                                     double& frames, std::string& why)
{
    using Kind = Command::Kind;
    static const std::map<std::string, std::pair<Kind, int>> shapes = {
        {"tap", {Kind::Tap, 1}}, {"drag", {Kind::Drag, 2}}, {"down", {Kind::Down, 1}},
        {"move", {Kind::Move, 1}}, {"up", {Kind::Up, 1}}};
    const auto [kind, pointCount] = shapes.at(word);
    const bool timed = kind == Kind::Drag || kind == Kind::Move;
    command.kind = kind;
    std::vector<std::string> tokens;
    for (std::string token; words >> token;) tokens.push_back(token);
    std::size_t at = 0;
    auto number = [&](const std::string& text, double& out) {
        out = isDecimal(text) ? std::strtod(text.c_str(), nullptr) : NAN;
        if (std::isfinite(out)) return true;
        why = "'" + text + "' is not a number";
        return false;
    };
    const int written = 2 * pointCount;
    const std::string usage = word + " takes " + std::to_string(written) +
                              (timed ? " or " + std::to_string(written + 1) : std::string()) +
                              " numbers (a point may be one @name:args instead of X Y)";
    for (int i = 0; i < pointCount; ++i) {
        if (at >= tokens.size()) {
            why = usage;
            return false;
        }
        PointRef ref;
        if (tokens[at][0] == '@') {
            ref.text = tokens[at];
            // A name that splits successfully is not empty, and resolve() depends on that to tell
            // a named point from a written one.
            if (!splitScriptPoint(tokens[at].substr(1), ref.name, ref.args)) {
                why = "'" + tokens[at] + "' names no point";
                return false;
            }
            ++at;
        } else {
            double x = 0, y = 0;
            if (at + 1 >= tokens.size()) {
                // With a single token left, a word that is no number is reported as such; a lone
                // number gets the usage text, since its Y is missing.
                if (!number(tokens[at], x)) return false;
                why = usage;
                return false;
            }
            if (!number(tokens[at], x) || !number(tokens[at + 1], y)) return false;
            ref.point = {float(x), float(y)};
            ref.text = tokens[at] + " " + tokens[at + 1];
            at += 2;
        }
        command.points.push_back(ref);
    }
    double seconds = kDefaultDragSeconds;
    if (timed && at < tokens.size()) {
        if (!number(tokens[at], seconds)) return false;
        if (seconds < 0) {
            why = "negative duration";
            return false;
        }
        // The duration is stored only when written. An empty list tells runPointCommand() to use
        // the default.
        command.numbers.push_back(float(seconds));
        ++at;
    }
    if (at < tokens.size()) {
        // Extra numbers or points mean a wrong count, so "tap 10 20 30" gets the usage text, while
        // "tap 10 20 fast" names the word it did not expect.
        why = tokens[at][0] == '@' || isDecimal(tokens[at]) ? usage : "unexpected '" + tokens[at] + "'";
        return false;
    }
    const double moves = std::max(1.0, framesFor(seconds));
    // These counts mirror the steps in runPointCommand(): a default drag is 15 moves plus one
    // frame each for touching down and lifting, 17 in all, and a `move` has no such extra frames.
    frames = kind == Kind::Tap ? 2 : kind == Kind::Drag ? moves + 2 : kind == Kind::Move ? moves : 1;
    return true;
}

// Turns a point into design coordinates at the moment it is needed, so a named one follows the
// scene as it is then. On failure error_ says whether the name is unknown or just has no point
// now.
bool ScriptRunner::resolve(const Command& command, const PointRef& ref, Vec2& out)
{
    if (ref.name.empty()) {
        out = ref.point;
        return true;
    }
    if (resolveScriptPoint(ref.name, ref.args, out)) return true;
    error_ = "script line " + std::to_string(command.line) + ": " + ref.text +
             (hasScriptPoint(ref.name) ? " is not on screen" : " names no known point");
    log("%s", error_.c_str());
    return false;
}

// Plays a command that parsePointCommand() built, which guarantees points[0], and points[1] for a
// drag. All of them use touch 0. `down`, `move` and `up` share its state across commands through
// touchDown_ and touchAt_; a tap or drag is complete in itself and is refused while the touch is
// held.
bool ScriptRunner::runPointCommand(ScriptHost& host, const Command& c)
{
    using Phase = ScriptHost::Phase;
    using Kind = Command::Kind;
    auto fail = [&](const std::string& why) {
        error_ = "script line " + std::to_string(c.line) + ": " + why;
        log("%s", error_.c_str());
        return false;
    };
    Vec2 p;
    // Resolved before the touch state is checked, so a point that cannot be found is the error
    // reported first. For `move` this also fixes the target before the touch starts moving.
    if (!resolve(c, c.points[0], p)) return false;
    // At least one move, even for a duration of 0: the loops divide by this number, and the touch
    // must still travel to its end.
    const int moves = std::max(1, int(framesFor(c.numbers.empty() ? kDefaultDragSeconds : c.numbers[0])));
    switch (c.kind) {
    case Kind::Tap:
        if (touchDown_) return fail("touch 0 is already down");
        host.injectTouch(Phase::Began, 0, p);
        step(host);
        host.injectTouch(Phase::Ended, 0, p);
        step(host);
        return true;
    case Kind::Drag: {
        if (touchDown_) return fail("touch 0 is already down");
        host.injectTouch(Phase::Began, 0, p);
        step(host);
        // The end is looked up once the touch is down: it may follow what the touch moves.
        Vec2 to;
        if (!resolve(c, c.points[1], to)) {
            // Lifts the touch where it went down before giving up, so the host is not left with a
            // finger held by a run that has ended.
            host.injectTouch(Phase::Ended, 0, p);
            return false;
        }
        for (int i = 1; i <= moves; ++i) {
            host.injectTouch(Phase::Moved, 0, p + (to - p) * (float(i) / float(moves)));
            step(host);
        }
        host.injectTouch(Phase::Ended, 0, to);
        step(host);
        return true;
    }
    case Kind::Down:
        if (touchDown_) return fail("touch 0 is already down");
        host.injectTouch(Phase::Began, 0, p);
        touchDown_ = true;
        touchAt_ = p;
        step(host);
        return true;
    case Kind::Move: {
        if (!touchDown_) return fail("move needs touch 0 down");
        // A copy is needed because touchAt_ changes inside the loop; interpolating from the
        // changing value would bend the even steps.
        const Vec2 from = touchAt_;
        for (int i = 1; i <= moves; ++i) {
            touchAt_ = from + (p - from) * (float(i) / float(moves));
            host.injectTouch(Phase::Moved, 0, touchAt_);
            step(host);
        }
        // Sets the exact target, since the last interpolated position may differ from it by
        // rounding, and the next `move` starts from here.
        touchAt_ = p;
        return true;
    }
    case Kind::Up:
        if (!touchDown_) return fail("up needs touch 0 down");
        // The touch ends at the point given to `up`, which need not be where it last was; no move
        // is sent in between.
        host.injectTouch(Phase::Ended, 0, p);
        touchDown_ = false;
        step(host);
        return true;
    default:
        return true;
    }
}

// Plays the parsed commands in order. A failed screenshot is remembered and the run goes on; a
// failed point command, await or application switch ends it at once. error_ holds the latest
// failure. The state is reset first, so the same script can be run again.
bool ScriptRunner::run(ScriptHost& host, const std::string& shotsDir)
{
    using Phase = ScriptHost::Phase;
    bool ok = true;
    frames_ = 0;
    error_.clear();
    touchDown_ = false;
    // Registers the engine's points only when "widget" is missing, because registering again would
    // replace a resolver that someone else had put under that name.
    if (!hasScriptPoint("widget")) registerEngineScriptPoints();
    for (const Command& c : commands_) {
        // Commands with points are finished here, whatever their kind; the switch below gets the
        // rest.
        if (!c.points.empty()) {
            if (!runPointCommand(host, c)) return false;
            continue;
        }
        switch (c.kind) {
        case Command::Kind::Wait:
            for (int i = int(framesFor(c.numbers[0])); i > 0; --i) step(host);
            break;
        case Command::Kind::Tap:
            host.injectTouch(Phase::Began, 0, {c.numbers[0], c.numbers[1]});
            step(host);
            host.injectTouch(Phase::Ended, 0, {c.numbers[0], c.numbers[1]});
            step(host);
            break;
        case Command::Kind::Drag: {
            Vec2 from{c.numbers[0], c.numbers[1]}, to{c.numbers[2], c.numbers[3]};
            int moves = std::max(1, int(framesFor(c.numbers.size() == 5 ? c.numbers[4] : kDefaultDragSeconds)));
            host.injectTouch(Phase::Began, 0, from);
            step(host);
            for (int i = 1; i <= moves; ++i) {
                host.injectTouch(Phase::Moved, 0, from + (to - from) * (float(i) / float(moves)));
                step(host);
            }
            host.injectTouch(Phase::Ended, 0, to);
            step(host);
            break;
        }
        case Command::Kind::Pinch:
            pinch(host, {c.numbers[0], c.numbers[1]}, c.numbers[2], c.numbers[3],
                  std::max(1, int(framesFor(c.numbers.size() == 5 ? c.numbers[4] : kDefaultDragSeconds))));
            break;
        case Command::Kind::Wheel: {
            // Each step is the GL view's wheel pinch: began, a move at the starting spread, the
            // move to the new one, ended, all in one go, then a frame.
            Vec2 centre{c.numbers[0], c.numbers[1]};
            int steps = int(c.numbers[2]);
            // The radius is measured from the centre to one finger, so the spread between the two
            // is twice that. A positive count multiplies the spread by kPinchStep and a negative
            // one divides by it. With 0 steps nothing is sent and no frame passes.
            float from = 2 * GLView::kPinchRadius;
            float to = from * (steps > 0 ? GLView::kPinchStep : 1 / GLView::kPinchStep);
            for (int i = 0; i < std::abs(steps); ++i) {
                auto fingers = [&](float distance) {
                    return std::vector<ScriptHost::TouchAt>{{GLView::kPinchTouchIds[0], centre - Vec2(distance / 2, 0)},
                                                            {GLView::kPinchTouchIds[1], centre + Vec2(distance / 2, 0)}};
                };
                host.injectTouches(Phase::Began, fingers(from));
                host.injectTouches(Phase::Moved, fingers(from));
                host.injectTouches(Phase::Moved, fingers(to));
                host.injectTouches(Phase::Ended, fingers(to));
                step(host);
            }
            break;
        }
        case Command::Kind::Type:
        case Command::Kind::Key:
            type(host, c);
            break;
        case Command::Kind::Shot: {
            if (frames_ == 0) step(host); // there is no frame to save before the first one
            std::error_code ignored;
            // An error here is dropped; the command fails only if saveScreenshot() then reports
            // that it could not save.
            std::filesystem::create_directories(shotsDir, ignored);
            std::string name = c.name;
            // Adds the extension unless the name already ends in it: "menu" becomes "menu.png",
            // "menu.png" stays, and "v1.2" becomes "v1.2.png" because ".2" counts as its
            // extension.
            if (std::filesystem::path(name).extension() != ".png") name += ".png";
            std::string path = (std::filesystem::path(shotsDir) / name).string();
            if (!host.saveScreenshot(path)) {
                error_ = "script line " + std::to_string(c.line) + ": cannot save " + path;
                log("%s", error_.c_str());
                ok = false;
            }
            break;
        }
        case Command::Kind::Await:
            if (!await(host, c)) return false;
            break;
        case Command::Kind::Background:
        case Command::Kind::Foreground:
            if (!switchApplication(host, c)) return false;
            break;
        case Command::Kind::Quit:
            // Returns the remembered result rather than true, so a screenshot that failed earlier
            // still makes the run fail.
            return ok;
        case Command::Kind::Down:
        case Command::Kind::Move:
        case Command::Kind::Up:
            break; // taken by runPointCommand above
        }
    }
    return ok;
}

} // namespace engine
