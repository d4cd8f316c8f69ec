// The game run as a player would start it, headless: the login screen and visitor mode in screenshots.
#include "game/app/GameFont.h"
#include "game/app/LoadingTips.h"
#include "game/app/SettingsKeys.h"
#include "game/app/SharedTexts.h"

#include "engine/base/Color.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "tests/support/TempDirectory.h"

#include <SDL_ttf.h>

#include "tests/e2e/ShotPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using e2e::countPixels;
using e2e::Region;

namespace fs = std::filesystem;

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the game headless with `script`; false (with the log) when it does not end well.
::testing::AssertionResult play(const fs::path& work, const std::string& script, const std::string& flags = "")
{
    {
        std::ofstream out(work / "script.txt");
        out << script;
    }
    std::string command = std::string(LUMICOT_BINARY_DIR) + "/bin/lumicot-game --headless --script " +
                          (work / "script.txt").string() + " --shots " + (work / "shots").string() +
                          " --data-dir " + (work / "data").string() + " " + flags + " > " +
                          (work / "log.txt").string() + " 2>&1";
    if (std::system(command.c_str()) != 0) return ::testing::AssertionFailure() << readText(work / "log.txt");
    return ::testing::AssertionSuccess();
}

engine::RefPtr<engine::Image> shotOf(const fs::path& work, const std::string& name)
{
    engine::RefPtr<engine::Image> shot = engine::Image::create();
    if (!shot->initWithImageFile((work / "shots" / (name + ".png")).string())) return nullptr;
    return shot;
}

// The first screen is the login screen: its play and visit buttons stand in the lower middle.
TEST(HeadlessPlayTest, StartScreenIsTheLoginScreenWithPlayAndVisit)
{
    testing_support::TempDirectory temp;
    const fs::path work = temp.path();
    fs::create_directories(work / "data");
    ASSERT_TRUE(play(work, "wait 1\nshot start\n"));
    engine::RefPtr<engine::Image> shot = shotOf(work, "start");
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->getWidth(), 1136);
    ASSERT_EQ(shot->getHeight(), 640);

    const engine::Color4B playOrange{246, 156, 60, 255}, visitBlue{106, 181, 230, 255};
    EXPECT_GT(countPixels(*shot, {430, 430, 710, 500}, playOrange, 10), 4000);
    EXPECT_GT(countPixels(*shot, {460, 535, 680, 595}, visitBlue, 10), 2000);
    // The panel with the account fields waits until the player asks for it.
    EXPECT_NE(readText(work / "log.txt").find("LoginScene: enter"), std::string::npos);
}

// Play on the desktop: there is no social-network application for a fast login, so the account
// panel opens, and both start buttons stay usable.
TEST(HeadlessPlayTest, PlayOpensTheAccountPanel)
{
    testing_support::TempDirectory temp;
    const fs::path work = temp.path();
    fs::create_directories(work / "data");
    ASSERT_TRUE(play(work, "wait 1\nshot before\ntap 568 177\nwait 1\nshot panel\n"));
    engine::RefPtr<engine::Image> before = shotOf(work, "before");
    engine::RefPtr<engine::Image> panel = shotOf(work, "panel");
    ASSERT_TRUE(before && panel);
    const engine::Color4B cream{253, 248, 226, 255};
    const Region inside{300, 340, 460, 380};
    EXPECT_EQ(countPixels(*before, inside, cream, 6), 0);
    EXPECT_GT(countPixels(*panel, inside, cream, 6), 5000) << "the account panel is open";
    const engine::Color4B visitBlue{106, 181, 230, 255};
    EXPECT_GT(countPixels(*panel, {460, 535, 680, 595}, visitBlue, 10), 2000) << "the visit button is back";
}

// Visitor mode: straight into the visitor's room with its avatar, which walks where tapped.
TEST(HeadlessPlayTest, VisitorModeShowsTheVisitorRoomAndTheAvatarWalks)
{
    testing_support::TempDirectory temp;
    const fs::path work = temp.path();
    fs::create_directories(work / "data");
    ASSERT_TRUE(play(work, "wait 4\nshot room\ntap 700 250\nwait 4\nshot walked\n", "--visitor"));
    engine::RefPtr<engine::Image> room = shotOf(work, "room");
    engine::RefPtr<engine::Image> walked = shotOf(work, "walked");
    ASSERT_TRUE(room && walked);
    const std::string log = readText(work / "log.txt");
    EXPECT_EQ(log.find("LoginScene: enter"), std::string::npos) << "visitor mode skips the login";
    EXPECT_NE(log.find("MyRoomScene: enter"), std::string::npos);

    const engine::Color4B hair{158, 96, 52, 255};
    const Region start{200, 420, 300, 540};    // around tile (12, 22)
    const Region target{620, 300, 780, 420};   // around the tapped point (700, 390 from the top)
    EXPECT_GT(countPixels(*room, start, hair, 12), 300) << "the avatar stands at its first tile";
    EXPECT_LT(countPixels(*walked, start, hair, 12), 30) << "and has left it";
    EXPECT_GT(countPixels(*walked, target, hair, 12), 300) << "for the tapped point";
    // The guest card's dark name bar at the top left, and no home or social panels.
    const engine::Color4B nameBar{95, 105, 107, 255};
    EXPECT_GT(countPixels(*room, {140, 58, 240, 86}, nameBar, 12), 800);
}

// The lines of the audio log that start with `kind` and a blank.
std::vector<std::string> audioLines(const fs::path& file, const std::string& kind)
{
    std::vector<std::string> found;
    std::istringstream lines(readText(file));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(kind + " ", 0) == 0) found.push_back(line);
    return found;
}

// --audio-log: the click of the play button is one effect line, written by the time the run
// ends; with sound effects switched off in the settings the game hands nothing over.
TEST(HeadlessPlayTest, TheAudioLogHoldsTheClicksOnlyWhileSoundIsOn)
{
    const std::string click = std::string("/") + kSoundButtonClick;
    for (const bool soundOn : {true, false}) {
        testing_support::TempDirectory temp;
        const fs::path work = temp.path();
        fs::create_directories(work / "data");
        if (!soundOn) std::ofstream(work / "data" / "UserDefault.json") << "{\"" << AUDIO_ENABLED_CONFIG << "\": false}\n";
        ASSERT_TRUE(play(work, "wait 1\ntap 568 177\nwait 0.5\n", "--audio-log " + (work / "audio.log").string()));
        ASSERT_TRUE(fs::exists(work / "audio.log"));
        const std::vector<std::string> effects = audioLines(work / "audio.log", "effect");
        if (!soundOn) {
            EXPECT_TRUE(effects.empty()) << readText(work / "audio.log");
            continue;
        }
        ASSERT_EQ(effects.size(), 1u) << readText(work / "audio.log");
        EXPECT_EQ(effects[0].compare(effects[0].size() - click.size(), click.size(), click), 0) << effects[0];
        EXPECT_TRUE(fs::exists(effects[0].substr(std::string("effect ").size()))) << "the resolved path";
    }
}

// Decodes UTF-8 into code points (the tips are well-formed).
std::u32string decode(const std::string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += length;
    }
    return out;
}

TEST(HeadlessPlayTest, TheGameFontHasEveryCharacterOfTheTips)
{
    ASSERT_EQ(TTF_Init(), 0);
    std::string path = std::string(LUMICOT_SOURCE_DIR) + "/content/" + kGameFontFile;
    TTF_Font* font = TTF_OpenFont(path.c_str(), 24);
    ASSERT_NE(font, nullptr) << path;
    for (const char* tip : kLoadingTips) {
        for (char32_t cp : decode(tip)) {
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp)) << "U+" << std::hex << uint32_t(cp) << " in " << tip;
        }
    }
    TTF_CloseFont(font);
    TTF_Quit();
}

} // namespace
