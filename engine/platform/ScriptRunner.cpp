// Parsing and stepping of test scripts.
#include "engine/platform/ScriptRunner.h"

#include "engine/base/Log.h"
#include "engine/platform/GLView.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

int framesFor(float seconds)
{
    // A hair below a whole frame still counts as one, so "wait 1" is exactly 60 frames.
    return seconds <= 0 ? 0 : static_cast<int>(std::ceil(seconds / ScriptRunner::kFrameTime - 1e-3));
}

} // namespace

bool ScriptRunner::parse(const std::string& text, std::string* error)
{
    commands_.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "script line " + std::to_string(number) + ": " + why;
        commands_.clear();
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#') continue;
        Command command{Command::Kind::Quit, {}, {}, number};
        std::size_t minimum = 0, maximum = 0;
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
        } else if (word == "shot") {
            command.kind = Command::Kind::Shot;
            if (!(words >> command.name)) return fail("shot needs a name");
            if (command.name.find('/') != std::string::npos || command.name.find("..") != std::string::npos)
                return fail("shot names stay inside the shots directory");
        } else if (word != "quit") {
            return fail("unknown command '" + word + "'");
        }
        std::string value;
        while (words >> value) {
            if (value[0] == '#') break;
            if (command.kind == Command::Kind::Shot || command.kind == Command::Kind::Quit)
                return fail("unexpected '" + value + "'");
            try {
                std::size_t used = 0;
                float parsed = std::stof(value, &used);
                if (used != value.size() || !std::isfinite(parsed)) throw std::invalid_argument(value);
                command.numbers.push_back(parsed);
            } catch (const std::exception&) {
                return fail("'" + value + "' is not a number");
            }
        }
        if (command.numbers.size() < minimum || command.numbers.size() > maximum)
            return fail(word + " takes " + std::to_string(minimum) +
                        (maximum > minimum ? " or " + std::to_string(maximum) : std::string()) + " numbers");
        if ((command.kind == Command::Kind::Wait && command.numbers[0] < 0) ||
            ((command.kind == Command::Kind::Drag || command.kind == Command::Kind::Pinch) &&
             command.numbers.size() == 5 && command.numbers[4] < 0))
            return fail("negative duration");
        if (command.kind == Command::Kind::Pinch && (command.numbers[2] < 0 || command.numbers[3] < 0))
            return fail("negative distance");
        if (command.kind == Command::Kind::Wheel && command.numbers[2] != std::trunc(command.numbers[2]))
            return fail("wheel steps are whole");
        commands_.push_back(command);
    }
    return true;
}

bool ScriptRunner::loadFile(const std::string& path, std::string* error)
{
    std::ifstream file(path);
    if (!file) {
        if (error) *error = "cannot read script " + path;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    return parse(text.str(), error);
}

void ScriptRunner::step(ScriptHost& host)
{
    host.stepFrame(kFrameTime);
    ++frames_;
}

void ScriptRunner::pinch(ScriptHost& host, const Vec2& centre, float from, float to, int moves)
{
    using Phase = ScriptHost::Phase;
    // Both fingers on a horizontal line through the centre, in every event; a first move at
    // the starting spread, as real fingers report before they move apart.
    auto fingers = [&](float distance) {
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

bool ScriptRunner::run(ScriptHost& host, const std::string& shotsDir)
{
    using Phase = ScriptHost::Phase;
    bool ok = true;
    frames_ = 0;
    for (const Command& c : commands_) {
        switch (c.kind) {
        case Command::Kind::Wait:
            for (int i = framesFor(c.numbers[0]); i > 0; --i) step(host);
            break;
        case Command::Kind::Tap:
            host.injectTouch(Phase::Began, 0, {c.numbers[0], c.numbers[1]});
            step(host);
            host.injectTouch(Phase::Ended, 0, {c.numbers[0], c.numbers[1]});
            step(host);
            break;
        case Command::Kind::Drag: {
            Vec2 from{c.numbers[0], c.numbers[1]}, to{c.numbers[2], c.numbers[3]};
            int moves = std::max(1, framesFor(c.numbers.size() == 5 ? c.numbers[4] : kDefaultDragSeconds));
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
                  std::max(1, framesFor(c.numbers.size() == 5 ? c.numbers[4] : kDefaultDragSeconds)));
            break;
        case Command::Kind::Wheel: {
            // Each step is the GL view's wheel pinch: began, a move at the starting spread, the
            // move to the new one, ended, all in one go, then a frame.
            using Phase = ScriptHost::Phase;
            Vec2 centre{c.numbers[0], c.numbers[1]};
            int steps = int(c.numbers[2]);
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
        case Command::Kind::Shot: {
            if (frames_ == 0) step(host); // there is no frame to save before the first one
            std::error_code ignored;
            std::filesystem::create_directories(shotsDir, ignored);
            std::string name = c.name;
            if (std::filesystem::path(name).extension() != ".png") name += ".png";
            std::string path = (std::filesystem::path(shotsDir) / name).string();
            if (!host.saveScreenshot(path)) {
                log("script line %d: cannot save %s", c.line, path.c_str());
                ok = false;
            }
            break;
        }
        case Command::Kind::Quit:
            return ok;
        }
    }
    return ok;
}

} // namespace engine
