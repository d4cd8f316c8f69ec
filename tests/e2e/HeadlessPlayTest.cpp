// The game run as a player would start it, headless: a scripted screenshot of the start screen.
#include "game/app/GameFont.h"
#include "game/app/LoadingTips.h"
#include "game/app/StartScene.h"

#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "tests/support/TempDirectory.h"

#include <SDL_ttf.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Region {
    int left, top, right, bottom; // pixels, top row 0
};

// Pixels of `image` inside `region` within `tolerance` of `colour` on every channel.
int countPixels(const engine::Image& image, const Region& region, engine::Color4B colour, int tolerance)
{
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y) {
        for (int x = region.left; x < region.right; ++x) {
            const uint8_t* p = image.getData() + (size_t(y) * image.getWidth() + x) * 4;
            if (std::abs(p[0] - colour.r) <= tolerance && std::abs(p[1] - colour.g) <= tolerance &&
                std::abs(p[2] - colour.b) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

// A design-space box around a label centred at (x, y), as pixel rows counted from the top.
Region around(float x, float y, float halfWidth, float halfHeight)
{
    return {int(x - halfWidth), int(640 - y - halfHeight), int(x + halfWidth), int(640 - y + halfHeight)};
}

TEST(HeadlessPlayTest, StartScreenShowsTheTitleAndATipOneSecondAfterLaunch)
{
    testing_support::TempDirectory temp;
    const fs::path work = temp.path();
    fs::create_directories(work / "data");
    {
        std::ofstream script(work / "start.txt");
        script << "wait 1\nshot start\n";
    }
    std::string command = std::string(LUMICOT_BINARY_DIR) + "/bin/lumicot-game --headless --script " +
                          (work / "start.txt").string() + " --shots " + (work / "shots").string() +
                          " --data-dir " + (work / "data").string() + " > " + (work / "log.txt").string() +
                          " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readText(work / "log.txt");

    engine::RefPtr<engine::Image> shot = engine::Image::create();
    ASSERT_TRUE(shot->initWithImageFile((work / "shots" / "start.png").string()));
    ASSERT_EQ(shot->getWidth(), 1136);
    ASSERT_EQ(shot->getHeight(), 640);

    const float centreX = 1136 / 2.0f;
    Region title = around(centreX, StartScene::kTitleY, 200, StartScene::kTitleFontSize / 2);
    Region tip = around(centreX, StartScene::kTipY, StartScene::kTipMaxWidth / 2, StartScene::kTipFontSize);
    Region corner{0, 0, 60, 60};

    EXPECT_GT(countPixels(*shot, title, StartScene::kTitleColor, 8), 400);
    EXPECT_GT(countPixels(*shot, tip, StartScene::kTipColor, 8), 150);
    // The screen behind them is the background, not text.
    EXPECT_EQ(countPixels(*shot, corner, StartScene::kBackgroundColor, 2), 60 * 60);
    EXPECT_EQ(countPixels(*shot, corner, StartScene::kTitleColor, 8), 0);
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
