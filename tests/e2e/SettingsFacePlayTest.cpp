// The settings' face change through the built game after a closet save in the same run: the
// server's role then holds the new mouth and still the closet's outfit. Tap points come from
// the layout files, the closet's grid and the face editor's tabs and cards, built here with the
// shipped content at the same visible size.
#include "tests/e2e/SettingsPlay.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "game/account/SettingScene.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/editors/ClosetScene.h"
#include "game/editors/CustomFaceScene.h"
#include "game/editors/browser/CateButton.h"
#include "game/editors/browser/PageButtonLayer.h"
#include "game/editors/browser/PageLayer.h"
#include "game/editors/browser/PageViewManager.h"
#include "server/SqliteStorage.h"

#include <set>

namespace {

namespace fs = std::filesystem;
using e2e::LogCue;

// The account number logs in over HTTP, while the uid finds the same player's role in the server's
// database.
constexpr int64_t kGirl = 10003; // 糖糖
constexpr int64_t kGirlUid = 4;
// Tab tags, each used twice in faceTaps: to find the tab's button and to open that tab through
// menuButtonClicked.
constexpr int kTopsTab = 102;
constexpr int kMouthTab = 111105;

// The middle of the node's content box in world space, so the offsets of its parents, a scrolled
// container included, are already counted.
engine::Vec2 centre(engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

// The card with button tag `index` on the first page of a browser.
engine::Vec2 cardAt(PageViewManager* manager, int index)
{
    // Without a manager or a page the loop runs over an empty list and the result is the zero
    // point, which the test reports as a tap point not found.
    PageLayer* page = manager ? manager->getPageNode(0) : nullptr;
    for (engine::Node* child : page ? page->getChildren() : std::vector<engine::Node*>{})
        if (auto* card = dynamic_cast<PageButtonLayer*>(child); card && card->getButton() && card->getButton()->getTag() == index)
            return centre(card);
    return {};
}

// Points left at zero mean "not found"; the test checks each x before it starts the server.
struct FaceTaps {
    engine::Vec2 menu, closet, topsTab, firstTop, save, mouthTab, secondMouth, done;
};

// Builds the room layout, the closet and the face editor in the test's own process just to measure
// them. It relies on the fixture's search path to the shipped content, and clears its singletons
// before the game is run.
FaceTaps faceTaps()
{
    FaceTaps taps;
    lumicot::test::resetDirector();
    testing_support::TempDirectory writable;
    engine::FileUtils::getInstance()->setWritablePath(writable.path() + "/");
    ResTable::destroyInstance();
    ResTable::getInstance()->init();
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    if (engine::RefPtr<engine::ui::Widget> room = engine::ui::LayoutReader::widgetFromFile("MyRoom_1.json", visible)) {
        if (auto* w = room->seekWidgetByTag(15)) taps.menu = centre(w);
        if (auto* w = room->seekWidgetByTag(43)) taps.closet = centre(w);
    }
    // A local role that lets the scenes be built here; the game itself later plays the role with
    // kGirlUid.
    KessaHouse::Protocol_RoleInfo role;
    role.uid = 3;
    role.gender = 1;
    CharacterManager* manager = CharacterManager::getInstance();
    manager->setOwnUserId(role.uid);
    manager->addRoleInfo(role);
    manager->addCharacterModel(role);
    {
        // The inner block drops this reference to the scene before the director is reset for the
        // next one.
        engine::RefPtr<engine::Scene> scene(ClosetScene::createScene());
        if (scene) {
            engine::Director::getInstance()->runWithScene(scene.get());
            lumicot::test::stepFrames(2);
            ClosetScene* closet = ClosetScene::fromScene(scene.get());
            for (engine::Node* child : closet->getMenu()->getInnerContainer()->getChildren())
                if (auto* tab = dynamic_cast<CateButton*>(child); tab && tab->getTag() == kTopsTab) taps.topsTab = centre(tab);
            for (engine::Node* child : closet->getChildren())
                if (auto* root = dynamic_cast<engine::ui::Widget*>(child))
                    if (auto* w = root->seekWidgetByTag(ClosetScene::kSaveTag)) taps.save = centre(w);
            // The tab is opened by a direct call, since the cards of the tops can be measured only
            // once their page is showing.
            closet->menuButtonClicked(kTopsTab);
            taps.firstTop = cardAt(closet->getPageViewManager(), 0);
        }
    }
    lumicot::test::resetDirector();
    {
        engine::RefPtr<engine::Scene> scene(CustomFaceScene::createScene(role, nullptr));
        if (scene) {
            engine::Director::getInstance()->runWithScene(scene.get());
            lumicot::test::stepFrames(2);
            CustomFaceScene* editor = CustomFaceScene::fromScene(scene.get());
            for (engine::Node* child : editor->getTabRow()->getInnerContainer()->getChildren())
                if (auto* tab = dynamic_cast<CateButton*>(child); tab && tab->getTag() == kMouthTab) taps.mouthTab = centre(tab);
            for (engine::Node* child : editor->getChildren())
                if (auto* root = dynamic_cast<engine::ui::Widget*>(child))
                    if (auto* w = root->seekWidgetByTag(CustomFaceScene::kDoneTag)) taps.done = centre(w);
            editor->menuButtonClicked(kMouthTab);
            // Tag 1 is the second card, as tags count from 0.
            taps.secondMouth = cardAt(editor->getPageViewManager(), 1);
        }
    }
    lumicot::test::resetDirector();
    CharacterManager::destroyInstance();
    ResTable::destroyInstance();
    // Cleared last, so that objects released by the teardown above do not linger into the test.
    engine::AutoreleasePool::getInstance().clear();
    return taps;
}

// Item ids as a set, so two outfits compare equal whatever the order of their pieces.
std::set<int64_t> outfit(const KessaHouse::Protocol_RoleInfo& role)
{
    std::set<int64_t> items;
    for (const auto& item : role.finery) items.insert(item.itemId);
    return items;
}

class SettingsFacePlayTest : public e2e::SettingsPlay {};

TEST_F(SettingsFacePlayTest, AFaceChangeAfterAClosetSaveKeepsTheOutfit)
{
    const FaceTaps taps = faceTaps();
    for (const engine::Vec2* at : {&taps.menu, &taps.closet, &taps.topsTab, &taps.firstTop, &taps.save, &taps.mouthTab,
                                   &taps.secondMouth, &taps.done})
        ASSERT_GT(at->x, 0) << "a tap point was not found";
    // The server must be up first, because the session is fetched from its login route.
    // startWithSession would log in kPlayer instead.
    ASSERT_TRUE(server->start() && e2e::saveDemoSession(*server, kGirl, data));
    KessaHouse::Protocol_RoleInfo seeded;
    {
        // The role before the game touches it, the baseline for both comparisons at the end. The
        // block closes this storage before the run.
        server::SqliteStorage storage((work / "server" / "lumicot.sqlite").string());
        seeded = storage.findRole(kGirlUid).value_or(seeded);
    }
    // Also catches a role that was not found, since value_or then leaves the empty default.
    ASSERT_FALSE(seeded.finery.empty());

    // The closet detour comes between home and the settings, so toSettings does not fit here.
    // Awaiting `saved` makes sure the server has the outfit before the face is changed.
    const std::string script =
        "wait 1\n" + tapAt(centreIn(login.get(), 2)) + "await home 90\nwait 2\n" + tapAt(taps.menu) + "wait 1\n" +
        tapAt(taps.closet) + "wait 2\n" + tapAt(taps.topsTab) + "wait 1\n" + tapAt(taps.firstTop) + "wait 1\nshot face_closet\n" +
        tapAt(taps.save) + "await saved 30\nwait 1\nshot face_shared\ntap @widget:34\nwait 2\nshot face_home\n" + tapAt({kHeadX, kHeadY}) + "wait 1\nshot face_panel\n" +
        tapSetting(SettingScene::kChangeFaceTag) + "wait 2\n" + tapAt(taps.mouthTab) + "wait 1\n" + tapAt(taps.secondMouth) +
        "wait 1\nshot face_editor\n" + tapAt(taps.done) + "await changed 30\nwait 0.5\nshot face_saved\n";
    // The role updates as the server logs them (command 104).
    const e2e::ServedRun run = play(script, {atHome("home"), LogCue{"command=104 result=0", 1, "saved", "server"},
                                             LogCue{"command=104 result=0", 2, "changed", "server"}});
    // Copied before the status check, so the pictures are kept even when the run failed.
    for (const char* name : {"face_closet", "face_shared", "face_home", "face_editor"}) shot(name);
    ASSERT_EQ(run.status, 0) << run.log;
    // "你的角色信息已经更新。" over the panel, back at home.
    EXPECT_GT(differing(*shot("face_panel"), *shot("face_saved"), {440, 275, 700, 365}), 2000);
    server->stop();
    server::SqliteStorage storage((work / "server" / "lumicot.sqlite").string());
    const auto role = storage.findRole(kGirlUid);
    // Stops here when the role is missing, as the lines below dereference it.
    ASSERT_TRUE(role);
    EXPECT_NE(role->part7, seeded.part7) << "the new mouth";
    // Had the face change sent the outfit from before the closet save, the set would equal the
    // seeded one again.
    EXPECT_NE(outfit(*role), outfit(seeded)) << "still the closet's outfit";
}

} // namespace
