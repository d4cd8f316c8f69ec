// The closet on the shipped content under the headless director: the grid, the category menu,
// trying items on and off, suits, the too-old dialog, the saves, the return and what it frees.
#include "tests/game/editors/ClosetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using namespace closettest;
using lumicot::test::stepFrames;

using ClosetSceneTest = ClosetFixture;

TEST(ClosetGridTest, CardsPerPageGapsAndPanelFollowTheVisibleSize)
{
    struct Row {
        float width;
        int category;
        int columns;
        int rows;
        float gapX;
        float panelWidth;
    };
    // Height 640: (640 - 204 - 27) / 191 gives 2 rows of ordinary cards, 1 of suits.
    const Row rows[] = {
        {600, 108, 1, 2, 24, 190},   // 0 columns by the rule: one at least
        {960, 108, 3, 2, 24, 522},   {1136, 108, 4, 2, 24, 688}, {1280, 108, 4, 2, 24, 688},
        {600, 107, 1, 1, 24, 248},   {960, 107, 2, 1, 24, 472},  {1136, 107, 3, 1, 24, 696},
        {1280, 107, 3, 1, 24, 696},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " category " << row.category);
        // Category 107 holds the suits with their larger cards; 108 gets the ordinary card size.
        // The grid is computed from the category and the visible size alone, so no scene is needed
        // here.
        closet::Grid grid = closet::gridForCategory(row.category, {row.width, 640});
        EXPECT_EQ(grid.columns, row.columns);
        EXPECT_EQ(grid.rows, row.rows);
        EXPECT_EQ(grid.gapX, row.gapX);
        const engine::Size panel = closet::contentPanelSize(grid);
        // The width is one gap plus a gap and a card per column. At 960 wide, three ordinary
        // columns give 24 + 3 x (24 + 142) = 522; two suits give 24 + 2 x (24 + 200) = 472.
        EXPECT_EQ(panel.width, row.panelWidth);
        // Rows add up as the columns do, with a fixed 84 on top of the gaps and cards.
        EXPECT_EQ(panel.height, grid.gapY + (grid.gapY + grid.card.height) * grid.rows + 84);
        EXPECT_EQ(grid.card.width, row.category == 107 ? 200 : 142);
        EXPECT_EQ(grid.icon.height, row.category == 107 ? 290 : 120);
        // Spread over a page view of 700 x 409: whole gaps that keep every card inside.
        closet::spreadOver(grid, {700, 409});
        // The spare width is shared by columns + 1 gaps and rounded down. Three ordinary cards
        // leave 700 - 426 = 274, a quarter of which is 68.5, so the gap is 68 and the row takes
        // 698. Rounding up would give 702 and push the last card out.
        EXPECT_EQ(grid.gapX, std::floor((700 - grid.columns * grid.card.width) / (grid.columns + 1)));
        // Of the 409 high view, 20 is kept back before the rest is shared. One row of suits, 350
        // high, leaves 39 for two gaps, so each becomes 19.
        EXPECT_EQ(grid.gapY, std::floor((409 - grid.rows * grid.card.height - 20) / (grid.rows + 1)));
        EXPECT_LE(grid.gapX * (grid.columns + 1) + grid.columns * grid.card.width, 700);
    }
}

TEST(ClosetGridTest, PagesLabelsAndCardIndices)
{
    closet::Grid grid = closet::gridForCategory(108, {1136, 640}); // 4 x 2
    struct Row {
        std::size_t items;
        int pages;
        const char* label;
    };
    // With 8 cards to a page the count rounds up: 8 items fill one page and the ninth starts a
    // second. No items means 0 pages, yet the label still reads "1/1" and not "1/0".
    const Row rows[] = {{0, 0, "1/1"}, {1, 1, "1/1"}, {8, 1, "1/1"}, {9, 2, "1/2"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.items);
        EXPECT_EQ(closet::pageCount(row.items, grid), row.pages);
        EXPECT_EQ(closet::pageLabel(0, row.pages), row.label);
    }
    // The page passed in counts from 0, the page shown from 1.
    EXPECT_EQ(closet::pageLabel(1, 2), "2/2");
    // Page 2 (index 1), row 1, column 2: 4 x (1 + 1 x 2) + 2.
    EXPECT_EQ(closet::cardIndex(grid, 1, 1, 2), 14);
}

TEST_F(ClosetSceneTest, LayoutMenuAndFirstCategory)
{
    struct Row {
        int gender;
        const char* selectedBackground; // of every tab
    };
    const Row rows[] = {{1, "userinterface/closet/myclothe_menubar_chosen.png"},
                        {0, "userinterface/closet/myclothe_menubar_boy_chosen.png"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gender);
        // The manager remembers the closet category, and the first round leaves it at 102. A fresh
        // manager lets the second round start at 108 again.
        CharacterManager::destroyInstance();
        ClosetScene* closet = open(row.gender, {});
        ASSERT_NE(closet, nullptr);
        ASSERT_NE(closet->getMenu(), nullptr);
        ASSERT_NE(closet->getContentPanel(), nullptr);
        // The panel is measured against the grid of ordinary cards, the one that fits the category
        // selected on entry.
        const closet::Grid ordinary = closet::gridForCategory(108, engine::Director::getInstance()->getVisibleSize());
        const engine::Size panel = closet->getContentPanel()->getContentSize();
        EXPECT_EQ(panel.width, closet::contentPanelSize(ordinary).width);
        EXPECT_EQ(panel.height, closet::contentPanelSize(ordinary).height);

        // Tabs in catalogue order from x 13, a divider after the suits and the recommended only.
        std::vector<CateButton*> tabs;
        // Whatever child is not a tab is taken for a divider, so an unexpected node in the menu
        // makes the comparison of divider positions fail.
        std::vector<float> dividers;
        for (engine::Node* child : closet->getMenu()->getInnerContainer()->getChildren()) {
            if (auto* tab = dynamic_cast<CateButton*>(child)) tabs.push_back(tab);
            else dividers.push_back(child->getPositionX());
        }
        const auto categories = ResTable::getInstance()->getCategoryRoleItems();
        ASSERT_EQ(tabs.size(), categories.size());
        float x = 13;
        std::vector<float> expectedDividers;
        // Walks the row as the layout should have placed it: the next tab starts 31 past the end
        // of this one, cut to a whole number, and a divider sits 16 into that space. A first tab
        // 100 wide at x 13 would put its divider at 129 and the second tab at 144.
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            EXPECT_EQ(tabs[i]->getTag(), categories[i].getId());
            EXPECT_EQ(tabs[i]->getPositionX(), x);
            EXPECT_EQ(tabs[i]->getSelectedBgImg(), row.selectedBackground);
            EXPECT_EQ(tabs[i]->isSelected(), tabs[i]->getTag() == 108) << tabs[i]->getTag();
            const float width = tabs[i]->getContentSize().width;
            if (tabs[i]->getTag() == 107 || tabs[i]->getTag() == 108) expectedDividers.push_back(x + width + 16);
            x = std::trunc(x + width + 31);
        }
        // Comparing whole vectors checks the number of dividers as well as their places.
        EXPECT_EQ(dividers, expectedDividers);
        // After the loop x lies 31 past the last tab, so the scroll width includes that trailing
        // space.
        EXPECT_EQ(closet->getMenu()->getInnerContainerSize().width, x);

        // The recommended items, in the catalogue's recommendation order; none at or below 10000.
        const auto& shown = closet->getShownItems();
        ASSERT_FALSE(shown.empty());
        // Writing i + 1 < size avoids size() - 1, which would wrap to a huge number on an empty
        // list. Equal recommendation values may stand side by side.
        for (std::size_t i = 0; i + 1 < shown.size(); ++i)
            EXPECT_LE(shown[i]->getRecommendation(), shown[i + 1]->getRecommendation());
        for (const auto& item : closet->getAllItems()) EXPECT_GT(item->getId(), 10000);

        // A tap on a tab selects it, is remembered, and a second entry keeps one row of tabs.
        closet->menuButtonClicked(102);
        EXPECT_EQ(CharacterManager::getInstance()->getClosetCategory(), 102);
        for (CateButton* tab : tabs) EXPECT_EQ(tab->isSelected(), tab->getTag() == 102);
        for (const auto& item : closet->getShownItems()) EXPECT_EQ(item->getCategoryId(), 102);
        // Calls the entry handler by hand on a closet that is already built, as happens when a
        // scene is shown again. Tabs added without a check would then appear twice.
        closet->onEnter();
        std::size_t again = 0;
        for (engine::Node* child : closet->getMenu()->getInnerContainer()->getChildren())
            again += dynamic_cast<CateButton*>(child) != nullptr;
        EXPECT_EQ(again, categories.size());
        // The remembered category survives the second entry; it does not fall back to 108.
        EXPECT_EQ(closet->getCategory(), 102);
        // Both references go before the director is reset, so that the next round builds its own
        // scenes. The tab pointers collected above must not be used past this point.
        root_.reset();
        home_.reset();
        lumicot::test::resetDirector();
    }
}

TEST_F(ClosetSceneTest, GreetingCardsAndPageLabel)
{
    ClosetScene* closet = open();
    ASSERT_NE(closet, nullptr);
    // Counted right after open() and before any tap, so the sound belongs to entering the closet.
    EXPECT_EQ(recorder_->countEffectsPlayed("real_14.mp3"), 1u);
    EXPECT_EQ(recorder_->countEffectsPlayed("real_3.mp3"), 0u);
    ASSERT_NE(closet->getPageLabel(), nullptr);

    // Suits: the big cards, one row at 640 high.
    closet->menuButtonClicked(107);
    EXPECT_EQ(closet->getGrid().card.width, 200);
    EXPECT_EQ(closet->getGrid().card.height, 350);
    std::vector<PageButtonLayer*> cards = firstPageCards(closet);
    // A page holds columns x rows cards even when the category has fewer items; the rest are
    // blanks.
    ASSERT_EQ(static_cast<int>(cards.size()), closet->getGrid().columns * closet->getGrid().rows);
    EXPECT_EQ(cards[0]->getContentSize().width, 200);
    EXPECT_EQ(closet->getPageLabel()->getString(), "1/1");

    // Hair: worn card marked, the others not, blanks past the end take no taps.
    closet->menuButtonClicked(101);
    cards = firstPageCards(closet);
    const auto& shown = closet->getShownItems();
    ASSERT_FALSE(cards.empty());
    // On the first page the card's place equals the item's place in the shown list, so one index
    // serves both. On later pages the cards of the earlier pages would have to be added, as
    // closet::cardIndex does.
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (i < shown.size()) {
            EXPECT_EQ(cards[i]->isSelected(), wears(closet, shown[i]->getId())) << shown[i]->getId();
            EXPECT_EQ(cards[i]->getContentSize().width, 142);
        } else {
            EXPECT_FALSE(cards[i]->isSelected());
        }
    }
    const int pages = closet::pageCount(shown.size(), closet->getGrid());
    EXPECT_EQ(closet->getPageLabel()->getString(), closet::pageLabel(0, pages));
    // The page view's callback is called directly with page index 1 of 3. The label must follow
    // these arguments, whatever number of pages the hair category really has.
    closet->PageViewManagerDidChangePage(closet->getPageViewManager(), 1, 3);
    EXPECT_EQ(closet->getPageLabel()->getString(), "2/3");
    // An index equal to the size is the first one without an item, which is what a tap on the
    // first blank card would pass.
    closet->itemButtonClicked(static_cast<int>(shown.size())); // past the end: nothing
    EXPECT_FALSE(closet->getAvatar()->isClothChanged());
}

TEST_F(ClosetSceneTest, ItemTaps)
{
    ClosetScene* closet = open();
    ASSERT_NE(closet, nullptr);
    // The recorder keeps counting through the whole test, so the checks below compare with this
    // starting value instead of a fixed number.
    const size_t shinesBefore = recorder_->countEffectsPlayed("shine_star.mp3");

    // Worn: off, then on again with the shine.
    tapItem(closet, 210100002);
    EXPECT_FALSE(wears(closet, 210100002));
    EXPECT_TRUE(closet->getAvatar()->isClothChanged());
    // Taking something off is silent; the sound goes with putting on.
    EXPECT_EQ(recorder_->countEffectsPlayed("shine_star.mp3"), shinesBefore);
    tapItem(closet, 210100002);
    EXPECT_TRUE(wears(closet, 210100002));
    EXPECT_EQ(recorder_->countEffectsPlayed("shine_star.mp3"), shinesBefore + 1);

    // Not worn: on with the shine, its card marked after the tap.
    tapItem(closet, 210200001);
    // Tops exclude one another: the new one goes on and the worn one comes off in the same tap,
    // with a single shine.
    EXPECT_TRUE(wears(closet, 210200001));
    EXPECT_FALSE(wears(closet, 210200002)) << "the top it replaced";
    EXPECT_EQ(recorder_->countEffectsPlayed("shine_star.mp3"), shinesBefore + 2);
    const int index = shownIndex(closet, 210200001);
    std::vector<PageButtonLayer*> cards = firstPageCards(closet);
    // shownIndex counts through the whole category while cards covers the first page, so the item
    // has to lie on that page before cards[index] may be read.
    ASSERT_GT(static_cast<int>(cards.size()), index);
    EXPECT_TRUE(cards[index]->isSelected());

    // Needs a newer version: the dialog, nothing put on; "欣然前往" opens the update page.
    tapItem(closet, 230200004);
    EXPECT_FALSE(wears(closet, 230200004));
    // The dialog is looked for among the closet's own children, so it must be attached to the
    // closet itself and not to the scene around it.
    DialogLayer* dialog = childOf<DialogLayer>(closet);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getLocalZOrder(), 10000);
    EXPECT_EQ(dialog->getContentLabel()->getString(), ClosetScene::kUpdateText);
    // A tap at the button's place on screen, not a direct call of its handler, so the dialog must
    // also be reachable by touch. The frames after it give the dialog time to act on the answer.
    lumicot::test::tap(dialog->getDoneButton()->getWorldPosition());
    stepFrames(30);
    EXPECT_EQ(updatePagesOpened_, 1);
}

TEST_F(ClosetSceneTest, SuitPutsOnEveryMember)
{
    ClosetScene* closet = open();
    ASSERT_NE(closet, nullptr);
    ClothingMaterial* suit = cloth(210700001);
    ASSERT_NE(suit, nullptr);
    // The expected members are read from the suit's own display file, so the test follows the
    // content and needs no list of ids here.
    const std::vector<int> members = CharacterParse::loadSuitList(suit->getDisplayFile());
    ASSERT_FALSE(members.empty());
    const size_t shines = recorder_->countEffectsPlayed("shine_star.mp3");
    tapItem(closet, 210700001);
    for (int id : members) EXPECT_TRUE(wears(closet, id)) << id;
    // One shine for the whole suit, not one per member.
    EXPECT_EQ(recorder_->countEffectsPlayed("shine_star.mp3"), shines + 1);
    ASSERT_NE(closet->getIndicator(), nullptr);
    // The indicator has to exist after the suit was put on, but must be hidden again by the time
    // the tap returns.
    EXPECT_FALSE(closet->getIndicator()->isVisible());
}

TEST_F(ClosetSceneTest, Saves)
{
    // The last two flags differ: committed means the avatar no longer counts its outfit as changed
    // when saveButtonClicked returns, sent means a request went out. A logged-in save is sent but
    // not yet committed, because it waits for the answer.
    struct Row {
        const char* name;
        bool change;
        bool visitor;
        bool unwritable;
        bool refusedSend;
        const char* toast;
        bool committed;
        bool sent;
    };
    const Row rows[] = {
        {"unchanged", false, false, false, false, ClosetScene::kUnchangedText, false, false},
        {"visitor", true, true, false, false, ClosetScene::kSavedText, true, false},
        {"visitor, store cannot write", true, true, true, false, ClosetScene::kSaveFailedText, false, false},
        {"logged in, refused send", true, false, false, true, ClosetScene::kSaveFailedText, false, false},
        {"logged in", true, false, false, false, "", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Toast::dismiss();
        sentFrames().clear();
        CharacterManager::destroyInstance();
        // Destroyed so that the next use opens the store under the writable path of this round and
        // keeps no values from the one before.
        engine::UserDefault::destroyInstance();
        testing_support::TempDirectory writable;
        // A regular file stands where the store's folder should be. Nothing can be created below a
        // file, so writing fails whatever rights the test runs with.
        const std::string blocked = writable.path() + "/file";
        std::ofstream(blocked) << "not a folder";
        engine::FileUtils::getInstance()->setWritablePath(row.unwritable ? blocked + "/" : writable.path() + "/");
        // Without a callback the proxy has nobody to hand the frame to, which is how a refused
        // send is produced. It is set in each round because a refusing round would otherwise leave
        // it empty for the next.
        SocketProxy::getInstance()->registerCallback(row.refusedSend ? nullptr : recordFrame);
        ClosetScene* closet = open();
        ASSERT_NE(closet, nullptr);
        // Has to follow destroyInstance above, which throws away the manager along with its mode.
        CharacterManager::getInstance()->setVisitorMode(row.visitor);
        if (row.change) tapItem(closet, 210200001);
        closet->saveButtonClicked();
        EXPECT_EQ(toastText(), row.toast);
        // The outfit stays marked as changed after a failed save and while an answer is pending; a
        // visitor's successful save clears the mark at once.
        EXPECT_EQ(closet->getAvatar()->isClothChanged(), row.change && !row.committed);
        EXPECT_EQ(!sentFrames().empty(), row.sent);
        if (row.visitor && !row.unwritable) {
            // The stored form is the ids above 10000 in wearing order, a comma after each one, the
            // last included: 210100002 and 210200001 give "210100002,210200001,".
            std::string expected;
            for (const auto& worn : closet->getAvatar()->getAllTry())
                if (worn.itemId > 10000) expected += std::to_string(worn.itemId) + ",";
            // Dropping the instance forces the value to be read back from the store, so one that
            // stayed in memory would not pass.
            engine::UserDefault::destroyInstance();
            EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(role_store_key), expected);
            EXPECT_NE(expected.find("210200001,"), std::string::npos);
        }
        if (row.sent) {
            ASSERT_EQ(sentFrames().size(), 1u);
            EXPECT_EQ(sentFrames()[0].command, KessaHouse::C2S_UpdateRole::kCommand);
            KessaHouse::C2S_UpdateRole request;
            uint32_t length = static_cast<uint32_t>(sentFrames()[0].body.size());
            ASSERT_EQ(KessaHouse::unpack(sentFrames()[0].body.data(), length, request), 0);
            EXPECT_EQ(request.mode, 1);
            EXPECT_EQ(request.role.uid, kOwnId);
            // The request carries the complete outfit. The 10000 limit that filters a visitor's
            // stored string is not applied here.
            EXPECT_EQ(request.role.finery.size(), closet->getAvatar()->getAllTry().size());
            // No answer is dispatched in this test, so the save must still be waiting with the
            // indicator on.
            EXPECT_TRUE(closet->isSaving());
            EXPECT_TRUE(closet->getIndicator()->isVisible());
        }
        // A round that sent nothing may have no indicator at all; if there is one, it must not be
        // left showing.
        if (!row.sent && closet->getIndicator()) {
            EXPECT_FALSE(closet->getIndicator()->isVisible());
        }
        root_.reset();
        home_.reset();
        lumicot::test::resetDirector();
    }
}

TEST_F(ClosetSceneTest, TheRoleUpdateAnswer)
{
    struct Row {
        const char* name;
        int result;
        int code;
        const char* toast;
    };
    // Both failing rows carry result -1; the code decides the text, and 549 gets the message about
    // the connection.
    const Row rows[] = {
        {"accepted", 0, 0, ""},
        {"refused", -1, 0, ClosetScene::kSaveFailedText},
        {"connection lost", -1, 549, "连接失败，请检查网络状态后重试。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Toast::dismiss();
        sentFrames().clear();
        // The field belongs to the fixture and keeps its value between rounds. Left over from the
        // accepted round, it would make the stray answer below look as if it had reached the share
        // step.
        sharedPreview_ = nullptr;
        CharacterManager::destroyInstance();
        ClosetScene* closet = open();
        ASSERT_NE(closet, nullptr);
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();

        // An answer while nothing waits (a face save of the settings): nothing happens.
        tapItem(closet, 210200001);
        // The dispatcher is given the address of this local, so it must stay alive while the
        // handlers run.
        ResponseInfo stray{0, 0, 0};
        dispatcher->dispatchCustomEvent(EVENT_ROLE_UPDATE, &stray);
        stepFrames(2);
        // Even a successful result must not mark the outfit as saved when this closet did not ask
        // for it.
        EXPECT_TRUE(closet->getAvatar()->isClothChanged());
        EXPECT_EQ(sharedPreview_, nullptr);

        closet->saveButtonClicked();
        ASSERT_TRUE(closet->isSaving());
        ResponseInfo answer{row.result, row.code, 0};
        dispatcher->dispatchCustomEvent(EVENT_ROLE_UPDATE, &answer);
        stepFrames(2);
        EXPECT_FALSE(closet->isSaving());
        EXPECT_FALSE(closet->getIndicator()->isVisible());
        EXPECT_EQ(toastText(), row.toast);
        const bool accepted = row.result == 0;
        // A refused save keeps the change marked, so the player can save again or is asked before
        // leaving.
        EXPECT_EQ(closet->getAvatar()->isClothChanged(), !accepted);
        // The share hook runs after an accepted save only, and receives a character to show.
        EXPECT_EQ(sharedPreview_ != nullptr, accepted);
        // Accepted: the own record holds the saved outfit, so a face save sends this one.
        const auto own = CharacterManager::getInstance()->getRoleInfo(kOwnId);
        const bool hasNewTop = std::any_of(own.finery.begin(), own.finery.end(),
                                           [](const auto& worn) { return worn.itemId == 210200001; });
        EXPECT_EQ(hasNewTop, accepted);
        // A second answer finds nothing waiting.
        Toast::dismiss();
        // The refusing rows make this check count: their toast was just dismissed, so a handler
        // still listening for an answer would bring it back.
        dispatcher->dispatchCustomEvent(EVENT_ROLE_UPDATE, &answer);
        stepFrames(2);
        EXPECT_EQ(toastText(), "");
        root_.reset();
        home_.reset();
        lumicot::test::resetDirector();
    }
}

TEST_F(ClosetSceneTest, ReturnAsksOnlyForUnsavedChangesAndLeavingFreesPictures)
{
    ClosetScene* closet = open();
    ASSERT_NE(closet, nullptr);
    engine::Director* director = engine::Director::getInstance();
    tapItem(closet, 210200001);
    closet->returnButtonClicked();
    DialogLayer* dialog = childOf<DialogLayer>(closet);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getContentLabel()->getString(), ClosetScene::kLeaveText);
    lumicot::test::tap(dialog->getCancelButton()->getWorldPosition());
    stepFrames(30);
    // Two scenes are the home scene and the closet on top of it.
    EXPECT_EQ(director->getSceneCount(), 2u) << "cancel stays";

    closet->returnButtonClicked();
    // Looked up again instead of reusing the pointer from the cancelled question, which may no
    // longer be valid.
    dialog = childOf<DialogLayer>(closet);
    ASSERT_NE(dialog, nullptr);
    // Shows that the picture is loaded now; without this, its absence after leaving would prove
    // nothing.
    EXPECT_TRUE(engine::TextureCache::getInstance().getTextureForKey("userinterface/closet/myclothe_board.png"));
    lumicot::test::tap(dialog->getDoneButton()->getWorldPosition());
    stepFrames(30);
    EXPECT_EQ(director->getSceneCount(), 1u);
    EXPECT_EQ(director->getRunningScene(), home_.get());
    // root_ still holds the closet scene here, so the picture must be released on leaving and not
    // only when the scene is destroyed.
    EXPECT_FALSE(engine::TextureCache::getInstance().getTextureForKey("userinterface/closet/myclothe_board.png"));
    // The home avatar's refreshDress puts the saved outfit back.
    Character* home = CharacterManager::getInstance()->getMyself("host");
    ASSERT_NE(home, nullptr);
    home->refreshDress();
    // Leaving without saving does not touch the stored role, so the refresh brings back the old
    // top and clears the changed mark.
    EXPECT_TRUE(home->isDressPuton(cloth(210200002)));
    EXPECT_FALSE(home->isDressPuton(cloth(210200001)));
    EXPECT_FALSE(home->isClothChanged());

    // The animation data, unlike the pictures, stays while the closet object lives. It goes once
    // root_ lets go of the scene.
    EXPECT_TRUE(engine::armature::ArmatureDataManager::getInstance().hasArmatureData("ClothSingleAnimation"));
    root_.reset();
    stepFrames(1);
    // Objects waiting in the autorelease pool could still keep parts of the closet alive, so the
    // pool is emptied before the check.
    engine::AutoreleasePool::getInstance().clear();
    EXPECT_FALSE(engine::armature::ArmatureDataManager::getInstance().hasArmatureData("ClothSingleAnimation"));
}

TEST_F(ClosetSceneTest, UnchangedReturnPopsAtOnce)
{
    ClosetScene* closet = open();
    ASSERT_NE(closet, nullptr);
    closet->returnButtonClicked();
    // Checked before any frame runs: with nothing changed, the question must not even be created.
    EXPECT_EQ(childOf<DialogLayer>(closet), nullptr);
    stepFrames(2);
    EXPECT_EQ(engine::Director::getInstance()->getSceneCount(), 1u);
}

} // namespace
