// The decoration editor played headless in visitor mode: edits saved to the room file, found again
// by the next start. Shots go to <build>/test-output/editor/visitor/.
#include "engine/base/RefPtr.h"
#include "engine/render/Image.h"
#include "tests/e2e/ShotPixels.h"
#include "tests/support/TempDirectory.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

::testing::AssertionResult play(const fs::path& work, const fs::path& shots, const std::string& script)
{
    {
        std::ofstream out(work / "script.txt");
        out << script;
    }
    const std::string command = std::string(LUMICOT_BINARY_DIR) + "/bin/lumicot-game --headless --visitor --script " +
                                (work / "script.txt").string() + " --shots " + shots.string() + " --data-dir " +
                                (work / "data").string() + " > " + (work / "log.txt").string() + " 2>&1";
    if (std::system(command.c_str()) != 0) return ::testing::AssertionFailure() << readText(work / "log.txt");
    return ::testing::AssertionSuccess();
}

// (id, wire rotation, x, y, z in hundredths), in file order.
using Placed = std::tuple<int, int, int, int, int>;

std::vector<Placed> roomOf(const fs::path& file)
{
    rapidjson::Document doc;
    doc.Parse(readText(file).c_str());
    std::vector<Placed> placed;
    if (!doc.IsObject() || !doc.HasMember("female")) return placed;
    for (const auto& item : doc["female"]["furniture"].GetArray()) {
        const auto& p = item["position"];
        placed.emplace_back(item["id"].GetInt(), item["rotation"].GetInt(), int(p["x"].GetDouble()),
                            int(p["y"].GetDouble()), int(std::lround(p["z"].GetDouble())));
    }
    return placed;
}

engine::RefPtr<engine::Image> shotOf(const fs::path& file)
{
    engine::RefPtr<engine::Image> image = engine::Image::create();
    return image->initWithImageFile(file.string()) ? image : nullptr;
}

// Pixels of `region` that differ between two shots by more than 24 on some channel.
int differing(const engine::Image& a, const engine::Image& b, const e2e::Region& region)
{
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            const uint8_t* p = a.getData() + (size_t(y) * a.getWidth() + x) * 4;
            const uint8_t* q = b.getData() + (size_t(y) * b.getWidth() + x) * 4;
            if (std::abs(p[0] - q[0]) > 24 || std::abs(p[1] - q[1]) > 24 || std::abs(p[2] - q[2]) > 24) ++count;
        }
    return count;
}

// Leaf-green pixels of `region`: green well above both red and blue.
int greenPixels(const engine::Image& image, const e2e::Region& region)
{
    int count = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            const uint8_t* p = image.getData() + (size_t(y) * image.getWidth() + x) * 4;
            if (p[1] > p[0] + 30 && p[1] > p[2] + 30) ++count;
        }
    return count;
}

const char* const kOpenEditor = "wait 3\ntap @widget:15\nwait 1\ntap @widget:44\nwait 2\n";

// Move the floor lamp, turn the coffee table (its vase turns with it), delete the wall clock,
// add a fern from the recommended cards, save.
TEST(EditorVisitorTest, EditsAreSavedToTheRoomFileAndFoundAgain)
{
    testing_support::TempDirectory temp;
    const fs::path work = temp.path();
    const fs::path shots = fs::path(LUMICOT_BINARY_DIR) / "test-output/editor/visitor";
    fs::create_directories(shots);
    ASSERT_TRUE(play(work, shots,
                     "wait 3\nshot home\n" + std::string(kOpenEditor).substr(7) +
                         "shot open\n"
                         "tap @tile:13,9\ndown @tile:13,9\nmove @tile:16,12 0.3\nshot moving\nup @tile:16,12\n"
                         "wait 0.2\ntap @ring:confirm\nwait 0.2\n"
                         "tap @item:100230001,0\nwait 0.2\ntap @ring:rotate\nwait 0.2\nshot rotated\n"
                         "tap @ring:confirm\nwait 0.2\n"
                         "tap @item:100720001,0\nwait 0.2\ntap @ring:delete\nwait 0.2\n"
                         "tap @widget:93\nwait 0.5\nshot inventory\ntap @card:1\nwait 0.5\nshot added\n"
                         "tap @tile:4,20\nwait 0.2\ntap @widget:94\nwait 0.3\nshot saved\n"));
    const fs::path file = work / "data" / "visit_room.json";
    const std::vector<Placed> expected = {
        {100120000, 2, 0, 0, 0},   {100110000, 2, 0, 0, 0},   {100210001, 4, 9, 9, 0},
        {100240004, 4, 11, 9, 0},  {100300002, 2, 11, 9, 75}, {100220002, 2, 9, 15, 0},
        {100600001, 2, 10, 15, 0}, {100230001, 3, 11, 15, 0}, {100500001, 3, 11, 16, 50},
        {100400001, 2, 9, 13, 0},  {100240001, 4, 15, 9, 0},  {100300001, 2, 16, 12, 0},
        {100730001, 2, 7, 10, 0},  {100710001, 4, 10, 7, 0},  {100400001, 2, 11, 11, 0},
    };
    EXPECT_EQ(roomOf(file), expected);

    // Started again: the saved room is the room; a save without changes keeps the file as it is.
    const std::string saved = readText(file);
    const auto written = fs::last_write_time(file);
    const fs::path again = shots / "again";
    fs::create_directories(again);
    ASSERT_TRUE(play(work, again, "wait 3\nshot home\n" + std::string(kOpenEditor).substr(7) +
                                      "tap @tile:4,20\nwait 0.2\ntap @widget:94\nwait 0.3\nshot unchanged\n"));
    EXPECT_EQ(readText(file), saved);
    EXPECT_EQ(fs::last_write_time(file), written);

    // The home room before the edits and after the restart, at the same zoom and pan (pixels
    // of the headless shots, measured once): each edited place changed, the others did not.
    auto before = shotOf(shots / "home.png"), after = shotOf(again / "home.png");
    ASSERT_TRUE(before && after);
    const struct {
        const char* what;
        e2e::Region region;
        bool changed;
    } places[] = {
        {"the wall clock, deleted", {880, 298, 924, 342}, true},
        {"the fern, added at the middle", {537, 290, 597, 350}, true},
        {"the floor lamp's new tile", {669, 338, 719, 418}, true},
        {"the floor lamp's old tile", {669, 260, 719, 340}, true},
        {"the coffee table, turned", {367, 376, 477, 436}, true},
        {"the wardrobe", {730, 305, 810, 385}, false},
        {"the sofa", {325, 335, 395, 385}, false},
        {"the window", {415, 205, 465, 255}, false},
    };
    for (const auto& place : places) {
        const int changed = differing(*before, *after, place.region);
        if (place.changed) {
            EXPECT_GT(changed, 300) << place.what;
        } else {
            EXPECT_LT(changed, 30) << place.what;
        }
    }
    EXPECT_GT(greenPixels(*after, {537, 290, 597, 350}), 150) << "the fern's leaves";
    EXPECT_LT(greenPixels(*before, {537, 290, 597, 350}), 20);
}

} // namespace
