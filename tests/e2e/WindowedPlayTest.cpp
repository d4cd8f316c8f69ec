// The game in a real window on a virtual X display, clicked with real X input: what the window
// shows is what the headless run draws.
#include "tests/e2e/GameProcess.h"
#include "tests/e2e/WindowCapture.h"
#include "tests/support/TempDirectory.h"

#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every wait below is for something to happen, bounded so that a broken run fails instead of
// hanging; none of them guesses how long anything takes.
constexpr auto kPatience = std::chrono::seconds(60);

// A child process started from an argument vector with extra environment, killed if still running
// when it goes out of scope.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& environment, const fs::path& output,
          int passFd = -1)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool replaced = false;
            for (const std::string& mine : environment)
                replaced |= entry.compare(0, mine.find('=') + 1, mine, 0, mine.find('=') + 1) == 0;
            if (!replaced) env.push_back(entry);
        }
        for (const std::string& mine : environment)
            if (mine.back() != '=') env.push_back(mine); // "NAME=" alone removes NAME
        std::vector<char*> argv, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (passFd >= 0) posix_spawn_file_actions_adddup2(&actions, passFd, 3);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child()
    {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    // The exit code once the child has ended by itself, -1 when it did not within the patience.
    int wait()
    {
        for (auto end = Clock::now() + kPatience; Clock::now() < end;) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    bool running()
    {
        int status = 0;
        if (!exited_ && ::waitpid(pid_, &status, WNOHANG) == pid_) exited_ = true;
        return !exited_;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

bool waitForFile(const fs::path& path, Child& game)
{
    for (auto end = Clock::now() + kPatience; Clock::now() < end;) {
        if (fs::exists(path)) return true;
        if (!game.running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string findProgram(const std::string& name)
{
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (::access((fs::path(dir) / name).c_str(), X_OK) == 0) return (fs::path(dir) / name).string();
    return {};
}

// The window's pixels as an image.
engine::RefPtr<engine::Image> captureWindow(const std::string& display, unsigned long window)
{
    e2e::WindowPixels pixels = e2e::captureWindow(display, window);
    if (pixels.width == 0) return {};
    engine::RefPtr<engine::Image> image = engine::Image::create();
    if (!image->initWithRawData(pixels.rgba.data(), pixels.width, pixels.height)) return {};
    return image;
}

struct Difference {
    double changedShare = 1; // pixels with a channel more than `tolerance` apart
    int largest = 255;
};

Difference compare(const engine::Image& a, const engine::Image& b, int tolerance)
{
    Difference d;
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return d;
    long changed = 0;
    d.largest = 0;
    for (int y = 0; y < a.getHeight(); ++y) {
        for (int x = 0; x < a.getWidth(); ++x) {
            uint32_t p = a.pixelAt(x, y), q = b.pixelAt(x, y);
            int worst = 0;
            for (int shift : {24, 16, 8}) worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
            d.largest = std::max(d.largest, worst);
            changed += worst > tolerance;
        }
    }
    d.changedShare = double(changed) / (double(a.getWidth()) * a.getHeight());
    return d;
}

engine::RefPtr<engine::Image> load(const fs::path& path)
{
    engine::RefPtr<engine::Image> image = engine::Image::create();
    if (!image->initWithImageFile(path.string())) return {};
    return image;
}

TEST(WindowedPlayTest, AClickInTheWindowActsAsTheHeadlessTapAndTheWindowShowsTheSameFrame)
{
    const std::string xvfb = findProgram("Xvfb"), xdotool = findProgram("xdotool");
    ASSERT_FALSE(xvfb.empty()) << "Xvfb is missing: run scripts/bootstrap";
    ASSERT_FALSE(xdotool.empty()) << "xdotool is missing: run scripts/bootstrap";
    testing_support::TempDirectory temp;
    const fs::path work = temp.path();
    const std::string game = LUMICOT_BINARY_DIR "/bin/lumicot-game";

    // The headless reference: before the tap, and one second after it (the next tip faded in).
    {
        std::ofstream(work / "headless.txt") << "wait 0.1\nshot before\ntap 568 320\nwait 1\nshot after\n";
        e2e::GameRun run = e2e::runGame(work, "--headless --script '" + (work / "headless.txt").string() +
                                                  "' --shots '" + (work / "reference").string() + "' --data-dir '" +
                                                  (work / "headless-data").string() + "'");
        ASSERT_EQ(run.status, 0) << run.err;
    }
    engine::RefPtr<engine::Image> before = load(work / "reference" / "before.png");
    engine::RefPtr<engine::Image> after = load(work / "reference" / "after.png");
    ASSERT_TRUE(before && after);

    // A display of our own: Xvfb picks a free number and writes it to the pipe.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    Child server({xvfb, "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                 {}, work / "xvfb.log", pipeFds[1]);
    ::close(pipeFds[1]);
    ASSERT_TRUE(server.started());
    std::string number;
    for (char c; ::read(pipeFds[0], &c, 1) == 1 && c != '\n';) number += c;
    ::close(pipeFds[0]);
    ASSERT_FALSE(number.empty()) << e2e::readFile(work / "xvfb.log");
    const std::string display = ":" + number;

    // The windowed game: a real window, the real event loop polling X, the script pacing the
    // frames while it waits for the test. The tip's fade takes 0.65 s; the click restarts the
    // tip timer, so the frame stays as shot for three seconds after the click.
    const fs::path clicked = work / "clicked", captured = work / "captured";
    std::ofstream(work / "windowed.txt") << "shot shown\nawait " << clicked.string() << "\nwait 0.7\nshot after\nawait "
                                         << captured.string() << "\n";
    Child windowed({game, "--script", (work / "windowed.txt").string(), "--shots", (work / "shots").string(),
                    "--data-dir", (work / "windowed-data").string()},
                   {"DISPLAY=" + display, "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy"}, work / "windowed.log");
    ASSERT_TRUE(windowed.started());
    ASSERT_TRUE(waitForFile(work / "shots" / "shown.png", windowed)) << e2e::readFile(work / "windowed.log");

    std::string found;
    {
        fs::path ids = work / "window-id";
        std::string command = "DISPLAY=" + display + " '" + xdotool + "' search --sync --name '^Lumicot$' > '" +
                              ids.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        found = e2e::readFile(ids);
    }
    const unsigned long window = std::strtoul(found.c_str(), nullptr, 10);
    ASSERT_NE(window, 0ul) << found;

    engine::RefPtr<engine::Image> shown = captureWindow(display, window);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->getWidth(), 1136);
    ASSERT_EQ(shown->getHeight(), 640);
    Difference atStart = compare(*shown, *before, 8);
    EXPECT_LT(atStart.changedShare, 0.002) << "largest channel difference " << atStart.largest;

    // The click: the middle of the window in its own pixels, which is design point (568, 320).
    std::string click = "DISPLAY=" + display + " '" + xdotool + "' mousemove --window " + std::to_string(window) +
                        " 568 320 click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    std::ofstream(clicked) << "clicked";
    ASSERT_TRUE(waitForFile(work / "shots" / "after.png", windowed)) << e2e::readFile(work / "windowed.log");

    engine::RefPtr<engine::Image> afterClick = captureWindow(display, window);
    std::ofstream(captured) << "captured";
    EXPECT_EQ(windowed.wait(), 0) << e2e::readFile(work / "windowed.log");
    ASSERT_TRUE(afterClick);
    afterClick->saveToFile((work / "window-after.png").string());

    Difference sameAsTap = compare(*afterClick, *after, 8);
    EXPECT_LT(sameAsTap.changedShare, 0.002) << "largest channel difference " << sameAsTap.largest;
    // The click did something: the tip changed from the one shown at start.
    Difference fromStart = compare(*afterClick, *before, 8);
    EXPECT_GT(fromStart.changedShare, 0.002);
    // The window shows what the game itself read back.
    engine::RefPtr<engine::Image> readBack = load(work / "shots" / "after.png");
    ASSERT_TRUE(readBack);
    EXPECT_LT(compare(*afterClick, *readBack, 2).changedShare, 0.0005);
}

} // namespace
