// The closet in visitor mode, run as a player starts the game: the home room's menu opens the
// closet, a top goes on, the save keeps it in the settings file, and the next start wears it.
// Tap points come from the layout files and the closet's own grid, built here at the same
// visible size, so a layout change moves the taps with the widgets.
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollView.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/editors/ClosetScene.h"
#include "game/editors/browser/CateButton.h"
#include "game/editors/browser/PageButtonLayer.h"
#include "game/editors/browser/PageLayer.h"
#include "game/editors/browser/PageViewManager.h"
#include "tests/e2e/GameProcess.h"
#include "tests/e2e/ShotPixels.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Takes the middle of the node's content box in its own coordinates, so a 80 by 40 node gives (40,
// 20), and converts that to world space. The parents' offsets therefore count, and the node must
// already sit in its final place in the tree.
engine::Vec2 centre(engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

// Rounds to whole numbers, so (123.4, 56.7) gives "tap 123 57". The closing newline lets the lines
// be joined straight into a script.
std::string tapLine(const engine::Vec2& at)
{
    char line[64];
    std::snprintf(line, sizeof line, "tap %.0f %.0f\n", at.x, at.y);
    return line;
}

// Where the script taps, from the home room's layout and a closet built with the shipped content.
struct ClosetTaps {
    engine::Vec2 menu, closet, topsTab, firstTop, save;
    // 0 stands for an item the grid did not show.
    int firstTopId = 0, secondTopId = 0;
};

// Builds the room layout and a live closet inside the test process, reads the points off the
// widgets and takes it all down again. When a layout or the scene cannot be built it returns early
// with the rest unfilled; firstTopId is then still 0, which the test checks before it starts the
// game.
ClosetTaps closetTaps()
{
    ClosetTaps taps;
    lumicot::test::resetDirector();
    auto* files = engine::FileUtils::getInstance();
    files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
    // Declared before the scene so that it outlives it: locals are destroyed in reverse order.
    testing_support::TempDirectory writable;
    files->setWritablePath(writable.path() + "/");
    // The table is rebuilt only after the search paths are set, so that it loads from the content
    // folder named above and not from whatever was set before.
    ResTable::destroyInstance();
    ResTable::getInstance()->init();
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    {
        engine::RefPtr<engine::ui::Widget> room(engine::ui::LayoutReader::widgetFromFile("MyRoom_1.json", visible));
        if (!room) return taps;
        // Tags 15 and 43 are the ones the third run taps by name, as @widget:15 and @widget:43.
        if (auto* w = room->seekWidgetByTag(15)) taps.menu = centre(w);
        if (auto* w = room->seekWidgetByTag(43)) taps.closet = centre(w);
    }
    // The visitor's role as the loading builds it: female, nothing worn.
    KessaHouse::Protocol_RoleInfo role;
    role.uid = CharacterManager::kVisitorUserId;
    role.gender = 1;
    CharacterManager* manager = CharacterManager::getInstance();
    manager->setVisitorMode(true);
    // The same uid goes to the role and to the manager, which makes the role added below the
    // player's own.
    manager->setOwnUserId(role.uid);
    manager->addRoleInfo(role);
    manager->addCharacterModel(role);
    engine::RefPtr<engine::Scene> scene(ClosetScene::createScene());
    if (!scene) return taps;
    engine::Director::getInstance()->runWithScene(scene.get());
    lumicot::test::stepFrames(2);
    ClosetScene* closet = ClosetScene::fromScene(scene.get());
    // The tabs are children of the scroll view's inner container, not of the menu itself.
    for (engine::Node* child : closet->getMenu()->getInnerContainer()->getChildren()) {
        if (auto* tab = dynamic_cast<CateButton*>(child); tab && tab->getTag() == 102) taps.topsTab = centre(tab);
    }
    for (engine::Node* child : closet->getChildren()) {
        // The save button may lie under any of the scene's direct children, so each one that is a
        // widget is searched and the others are skipped by the cast.
        if (auto* root = dynamic_cast<engine::ui::Widget*>(child)) {
            if (auto* w = root->seekWidgetByTag(ClosetScene::kSaveTag)) taps.save = centre(w);
        }
    }
    // Has to come before the reads below: it switches the closet to category 102, so that page 0
    // and the shown items are the tops.
    closet->menuButtonClicked(102);
    PageLayer* page = closet->getPageViewManager()->getPageNode(0);
    // With no page, the empty vector makes this a loop of no rounds and firstTop stays unset.
    for (engine::Node* child : page ? page->getChildren() : std::vector<engine::Node*>{}) {
        if (auto* card = dynamic_cast<PageButtonLayer*>(child); card && card->getButton() && card->getButton()->getTag() == 0) {
            taps.firstTop = centre(card);
        }
    }
    if (!closet->getShownItems().empty()) taps.firstTopId = closet->getShownItems().front()->getId();
    // The item the third run puts on with @card:1, cards being counted from 0.
    if (closet->getShownItems().size() > 1) taps.secondTopId = closet->getShownItems()[1]->getId();
    // The scene is let go before the character manager and the table it was built with are
    // destroyed.
    scene.reset();
    lumicot::test::resetDirector();
    CharacterManager::destroyInstance();
    ResTable::destroyInstance();
    engine::AutoreleasePool::getInstance().clear();
    return taps;
}

// Each run has its own script file, but all share one data folder, which carries the outfit from
// one start to the next. They share the shots folder too, so shot names must differ between runs.
// The fixed seed keeps their pictures comparable.
e2e::GameRun playVisitor(const fs::path& work, const std::string& name, const std::string& script)
{
    const fs::path file = work / (name + ".txt");
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before the game reads it.
    std::ofstream(file) << script;
    return e2e::runGame(work, "--headless --visitor --seed 5 --script '" + file.string() + "' --shots '" +
                                  (work / "shots").string() + "' --data-dir '" + (work / "data").string() + "'");
}

// Null when the picture is missing or cannot be read; callers assert on it before they compare.
engine::RefPtr<engine::Image> shotOf(const fs::path& work, const std::string& name)
{
    engine::RefPtr<engine::Image> shot = engine::Image::create();
    if (!shot->initWithImageFile((work / "shots" / (name + ".png")).string())) return nullptr;
    return shot;
}

TEST(ClosetVisitorTest, AVisitorsOutfitIsSavedOnTheDeviceAndWornAtTheNextStart)
{
    const ClosetTaps taps = closetTaps();
    ASSERT_NE(taps.firstTopId, 0);
    ASSERT_GT(taps.menu.x, 0);
    ASSERT_GT(taps.closet.x, 0);
    ASSERT_GT(taps.save.x, 0);
    testing_support::TempDirectory temp;
    const fs::path work = temp.path();
    fs::create_directories(work / "data");

    // The room is shot before the menu opens, so that nothing covers it when it is compared with
    // the second start.
    const std::string openCloset = "wait 4\nshot room_before\n" + tapLine(taps.menu) + "wait 1\n" + tapLine(taps.closet) + "wait 2\n";
    e2e::GameRun first = playVisitor(work, "first", openCloset + "shot closet\n" + tapLine(taps.topsTab) + "wait 0.5\n" +
                                                         tapLine(taps.firstTop) + "wait 1\nshot tried\n" +
                                                         tapLine(taps.save) + "wait 0.5\nshot saved\nwait 2\n");
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string log = first.out + first.err;
    EXPECT_NE(log.find("MyRoomScene: enter"), std::string::npos) << log;
    const std::string settings = e2e::readFile(work / "data" / "UserDefault.json");
    EXPECT_NE(settings.find("\"role_store_key\""), std::string::npos) << settings;
    // Each ID in the stored list is followed by a comma, the last one included.
    EXPECT_NE(settings.find(std::to_string(taps.firstTopId) + ","), std::string::npos) << settings;

    engine::RefPtr<engine::Image> closet = shotOf(work, "closet"), tried = shotOf(work, "tried");
    ASSERT_TRUE(closet && tried);
    // The avatar on the stand (left side) changed with the top.
    EXPECT_GT(e2e::changedPixels(*closet, *tried, {100, 300, 340, 600}, 24), 500);

    // The next start wears the saved top in the room at once.
    e2e::GameRun second = playVisitor(work, "second", "wait 4\nshot room_after\n");
    ASSERT_EQ(second.status, 0) << second.err;
    engine::RefPtr<engine::Image> before = shotOf(work, "room_before"), after = shotOf(work, "room_after");
    ASSERT_TRUE(before && after);
    // The second script taps nothing, so the new clothes can only come from the settings file.
    EXPECT_GT(e2e::changedPixels(*before, *after, {200, 420, 300, 540}, 24), 200) << "the avatar at its tile wears the top";

    // A hand-edited outfit with pieces that are no IDs: they are skipped, one log line each, and
    // the top is still worn; the closet's next save writes a clean list.
    {
        // Parsed and written back whole, so the other settings survive the edit.
        rapidjson::Document json;
        json.Parse(e2e::readFile(work / "data" / "UserDefault.json").c_str());
        ASSERT_TRUE(json.IsObject() && json.HasMember("role_store_key"));
        // Six pieces: four that are no IDs, one empty and the real top. The twenty nines are too
        // large even for 64 bits.
        const std::string edited = "abc,,12x,99999999999999999999," + std::to_string(taps.firstTopId) + ",-5,";
        // Passing the allocator makes the document keep its own copy of the text.
        json["role_store_key"].SetString(edited.c_str(), json.GetAllocator());
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        json.Accept(writer);
        std::ofstream(work / "data" / "UserDefault.json", std::ios::trunc) << buffer.GetString();
    }
    e2e::GameRun third = playVisitor(work, "third", "wait 4\nshot room_junk\ntap @widget:15\nwait 1\ntap @widget:43\n"
                                                    "wait 2\ntap @tab:102\nwait 0.5\ntap @card:1\nwait 1\n"
                                                    "tap @widget:16\nwait 1\nshot saved_clean\n");
    ASSERT_EQ(third.status, 0) << third.err;
    const std::string thirdLog = third.out + third.err;
    for (const char* junk : {"'abc'", "'12x'", "'99999999999999999999'", "'-5'"})
        EXPECT_NE(thirdLog.find(std::string("visitor outfit piece ") + junk + " skipped"), std::string::npos) << junk;
    // Counts by the common prefix, so a piece logged twice, or a line for the empty piece, would
    // show here though the loop above passes.
    size_t skipped = 0;
    for (size_t at = thirdLog.find("visitor outfit piece"); at != std::string::npos;
         at = thirdLog.find("visitor outfit piece", at + 1))
        ++skipped;
    EXPECT_EQ(skipped, 4u) << thirdLog;
    engine::RefPtr<engine::Image> junkRoom = shotOf(work, "room_junk");
    ASSERT_TRUE(junkRoom);
    // The same box and tolerance that showed over 200 changed pixels against the bare avatar.
    EXPECT_LT(e2e::changedPixels(*after, *junkRoom, {200, 420, 300, 540}, 24), 20) << "the top is worn as before";
    const std::string cleaned = e2e::readFile(work / "data" / "UserDefault.json");
    rapidjson::Document json;
    json.Parse(cleaned.c_str());
    ASSERT_TRUE(json.IsObject() && json.HasMember("role_store_key")) << cleaned;
    const std::string outfit = json["role_store_key"].GetString();
    EXPECT_FALSE(outfit.empty());
    EXPECT_EQ(outfit.find_first_not_of("0123456789,"), std::string::npos) << outfit;
    EXPECT_EQ(outfit.find(",,"), std::string::npos) << outfit;
    // The second top replaces the first instead of joining it: if its ID were 7, the list would be
    // exactly "7,".
    EXPECT_EQ(outfit, std::to_string(taps.secondTopId) + ",") << "the second top, the only piece worn";

    // Kept for a look: build/shots/closet_visitor/.
    const fs::path kept = fs::path(LUMICOT_BINARY_DIR) / "shots" / "closet_visitor";
    // Reached only when no ASSERT above has failed, since those leave the test at once.
    fs::create_directories(kept);
    fs::copy(work / "shots", kept, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
}

} // namespace
