// The closet on the small fixture catalogue (tests/fixtures/editors): the grid over window widths,
// the tabs and items by gender, every kind of item tap, and the saves, row by row.
#include "engine/base/MainThread.h"
#include "tests/game/editors/ClosetFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDirectory.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace closettest;
using lumicot::test::stepFrames;

// The fixture's clothes (tests/fixtures/editors/make_fixture.py).
enum : int {
    // In the nine-digit IDs the second digit is the gender (1 female, 2 male, 3 both) and the next
    // two match the end of the tab number: 210200901 is listed under tab 102, 210700901 under 107.
    // The shorter IDs have no such digits; 50001 is listed for both genders.
    kShortHair = 210100901, // worn at first
    kLongHair = 210100902,
    kStripedTop = 210200901, // worn at first, recommended (2)
    kDottedTop = 210200902,  // recommended (1)
    kTooNewTop = 210200903,  // needs a newer game
    kNoAtlasTop = 210200904, // its package has no atlas
    kServedTop = 210200905,
    kGoneTop = 210200906, // listed as served, but the server has no package
    kMaleTop = 220200901, // recommended (3)
    kBothTop = 230200901,
    kOldTop = 50001,
    kDefaultTop = 9000,
    kSuitOnDevice = 210700901, // long hair + dotted top
    kSuitServed = 210700902,   // long hair + the served top
    kSuitUnknown = 210700903,  // long hair + an item no catalogue holds
};
// The outfit most rows start from. Rows that expect a tap to change nothing compare against the
// same list, so a change here moves their expectations too.
const std::vector<int> kFixtureWorn = {kShortHair, kStripedTop};

// The path ends in a slash, so callers append a bare file or folder name.
std::string fixtureDir() { return std::string(LUMICOT_SOURCE_DIR) + "/tests/fixtures/editors/"; }

// Reads in binary mode, so zip and png bytes reach the test server unchanged. A file that cannot
// be opened gives an empty string, not an error; the caller has to notice.
std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Lists the IDs the avatar has on at the moment, each followed by a comma, for the failure message
// of the item taps.
std::string worn(Character* avatar)
{
    std::string text;
    for (const auto& item : avatar->getAllTry()) text += std::to_string(item.itemId) + ",";
    return text;
}

// Each test gets a new loopback server and a served list written for it. A test that goes through
// several rows opens one closet per row and ends each with closeScene, because SetUp and TearDown
// run once per test, not once per row.
class ClosetCatalogueTest : public ClosetFixture {
protected:
    // The order matters: the server runs before its address is written into the served list, and
    // the list is on disk before ResTable is built again to read it.
    void SetUp() override
    {
        ClosetFixture::SetUp();
        server_.server().Get(R"(/(packages|thumbs)/(\d+)\.(zip|png))",
                             [](const httplib::Request& request, httplib::Response& response) {
                                 // The three captures rebuild the file name below served/:
                                 // /packages/210200905.zip is answered from
                                 // served/packages/210200905.zip. The pattern takes digits only as
                                 // the name, so a request cannot name another folder.
                                 const std::string path = fixtureDir() + "served/" + std::string(request.matches[1]) +
                                                          "/" + std::string(request.matches[2]) + "." +
                                                          std::string(request.matches[3]);
                                 // Opening the file is the test for its existence. The 404 is what
                                 // the rows with kGoneTop rely on, an item that is listed but has
                                 // no package file.
                                 if (!std::ifstream(path)) {
                                     response.status = 404;
                                     return;
                                 }
                                 response.set_content(fileText(path), "application/octet-stream");
                             });
        // The server closes a connection after one response, so no worker thread stays behind
        // waiting for a further request on it.
        server_.server().set_keep_alive_max_count(1);
        server_.start();
        // The fixture catalogue first; the screens, the avatar and its built-in items from the content.
        engine::FileUtils::getInstance()->setSearchPaths({fixtureDir() + "app/", contentDir()});
        // The served list as the device's downloaded list, its addresses on the loopback server.
        std::string served = fileText(fixtureDir() + "served/material.json");
        // The list holds relative addresses. The search term includes the opening quote, so a
        // folder name in the middle of a string is left alone.
        for (const char* folder : {"\"packages/", "\"thumbs/"}) {
            for (std::size_t at = served.find(folder); at != std::string::npos; at = served.find(folder, at)) {
                // Replaces the quote by a quote plus the server's address, which ends in a slash:
                // "packages/1.zip" becomes "<address>/packages/1.zip".
                served.replace(at, 1, "\"" + server_.url("/"));
                // Steps over the inserted text, that is the address and its quote, so the search
                // goes on at the folder name that followed the old quote.
                at += server_.url("/").size() + 1;
            }
        }
        // An ofstream creates no folders, so the material folder has to exist before the list is
        // written into it.
        ResTable::getPackageDirectory("material", true);
        std::ofstream(ResTable::getDownloadDirectory() + "/material/material_local.json", std::ios::binary) << served;
        // Drops the table built earlier, so that init starts from the list just written and the
        // search paths set above.
        ResTable::destroyInstance();
        ResTable::getInstance()->init();
    }
    // The condition given to pumpUntil is never true, so it pumps for the whole 30 ms. This comes
    // before the base TearDown, while what the late answers refer to is still there.
    void TearDown() override
    {
        // Answers still on their way land now rather than in the next test.
        testing_support::pumpUntil([] { return false; }, std::chrono::milliseconds(30));
        ClosetFixture::TearDown();
    }

    // Opens the closet with the female layout and the usual outfit unless the row says otherwise.
    // Gender 1 is female, 0 is male.
    ClosetScene* openFixture(int gender = 1, const std::vector<int>& wornAtFirst = kFixtureWorn)
    {
        return open(gender, wornAtFirst);
    }
    // Puts the shared state back between the rows of one test. If the package of 210200905 stayed
    // on disk, the suit row after it would find the item there and make no request, while that row
    // expects one.
    void closeScene()
    {
        // The next row starts on a device without the served packages.
        for (int id : {kServedTop, kGoneTop}) std::filesystem::remove_all(ResTable::getPackageDirectory(id, false));
        // A toast left from this row would be read as the next row's by toastText.
        Toast::dismiss();
        // The scenes are released before the director is reset and the character manager
        // destroyed, so nothing on screen outlives the managers it uses.
        root_.reset();
        home_.reset();
        lumicot::test::resetDirector();
        // The remembered tab, the visitor mode and the own role are read through this manager, so
        // the next row gets them anew.
        CharacterManager::destroyInstance();
        FineryItem::clearDisplayCache();
    }

    // Frames and main-thread work until the closet waits for nothing.
    static bool settle(ClosetScene* closet)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            // The queue is drained before the frame, so an answer posted from another thread is
            // handled before the indicator is looked at. At least one frame passes even when
            // nothing was awaited.
            engine::drainMainThreadQueue();
            stepFrames(1);
            if (!closet->getIndicator() || !closet->getIndicator()->isVisible()) return true;
            // The download runs in real time, not in frames; the short sleep gives its thread and
            // the server room to work.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Keeps the order in which the closet gives the items, since the tests compare the order as
    // well as the content.
    static std::vector<int> listed(ClosetScene* closet, int category)
    {
        std::vector<int> ids;
        for (const auto& item : closet->generateSubVectorWithType(category)) ids.push_back(item->getId());
        return ids;
    }

    testing_support::LoopbackServer server_;
};

// Opens a new closet for each window width and checks the grid in both forms, ordinary cards (tab
// 102) and suits (tab 107). It goes from the counts to the gaps, the panel, the cards on the first
// page and the page label.
TEST_F(ClosetCatalogueTest, GridOverWindowWidths)
{
    // 166 is the card width 142 plus a starting gap of 24, and 191 is the height 164 plus 27. At
    // 960 wide, (960 - 438 - 24) / 166 is exactly 3. At 640 high, 409 / 191 gives 2 rows and, for
    // suits, 409 / 377 gives 1.
    struct Row {
        float width;
        int category;
        int columns; // before and after the gaps are spread
        int rows;
    };
    // 640 high: (640 - 204 - 27) / 191 gives 2 rows of ordinary cards; (640 - 204 - 27) / 377 one of suits.
    const Row rows[] = {
        {600, 102, 1, 2}, // 0 by the rule: one at least
        {960, 102, 3, 2},  {1136, 102, 4, 2}, {1280, 102, 4, 2}, // (1280 - 438 - 24) / 166 = 4
        {600, 107, 1, 1},  {960, 107, 2, 1},  {1136, 107, 3, 1}, {1280, 107, 3, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.width << " wide, category " << row.category);
        // Set before the closet opens, because the content panel takes its size from the window
        // once and keeps it.
        engine::Director::getInstance()->setVisibleSize({row.width, 640});
        ClosetScene* closet = openFixture();
        ASSERT_NE(closet, nullptr);
        closet->menuButtonClicked(row.category);
        const closet::Grid& grid = closet->getGrid();
        EXPECT_EQ(grid.columns, row.columns);
        EXPECT_EQ(grid.rows, row.rows);
        const bool suit = row.category == 107;
        EXPECT_EQ(grid.card.width, suit ? 200 : 142);
        EXPECT_EQ(grid.card.height, suit ? 350 : 164);
        EXPECT_EQ(grid.icon.width, suit ? 170 : 120);
        EXPECT_EQ(grid.icon.height, suit ? 290 : 120);

        // The gaps spread the cards over the page view.
        ASSERT_NE(closet->getPageViewManager(), nullptr);
        const engine::Size page = closet->getPageViewManager()->getPageView()->getContentSize();
        // One gap more than there are columns, as the outer edges get one too. On a page 688 wide,
        // four cards of 142 would leave 120, which makes five gaps of 24.
        EXPECT_EQ(grid.gapX, std::floor((page.width - row.columns * grid.card.width) / (row.columns + 1)));
        EXPECT_EQ(grid.gapY, std::floor((page.height - row.rows * grid.card.height - 20) / (row.rows + 1)));

        // The content panel was sized once, for ordinary cards with the starting gaps, whatever the tab.
        const engine::Size panel = closet->getContentPanel()->getContentSize();
        // On the suit tab row.columns counts suits, so the ordinary count is worked out again; 462
        // is 438 + 24. At 1280 wide, 818 / 166 rounds down to 4 and the panel is 24 + 664 = 688
        // wide. At 600 the quotient is below 1 and the floor of one column applies.
        const float ordinaryColumns = row.category == 102 ? row.columns : std::max(1.0f, std::floor((row.width - 462) / 166));
        EXPECT_EQ(panel.width, 24 + 166 * ordinaryColumns);
        EXPECT_EQ(panel.height, 27 + 191 * 2 + 84);

        // The first page holds columns x rows cards of the card size; those past the end are blank.
        PageLayer* first = closet->getPageViewManager()->getPageNode(0);
        ASSERT_NE(first, nullptr);
        std::vector<PageButtonLayer*> cards;
        for (engine::Node* child : first->getChildren())
            if (auto* card = dynamic_cast<PageButtonLayer*>(child)) cards.push_back(card);
        // The count covers blank cards too, so it is a full page even when fewer items are shown.
        ASSERT_EQ(static_cast<int>(cards.size()), row.columns * row.rows);
        for (PageButtonLayer* card : cards) EXPECT_EQ(card->getContentSize().width, grid.card.width);
        const int shown = static_cast<int>(closet->getShownItems().size());
        // Rounds up to whole pages: the eight tops on 1 x 2 cards give (8 + 1) / 2 = 4 pages, and
        // on 4 x 2 cards (8 + 7) / 8 = 1.
        const int pages = (shown + row.columns * row.rows - 1) / (row.columns * row.rows);
        EXPECT_EQ(closet->getPageViewManager()->getPageCount(), pages);
        EXPECT_EQ(closet->getPageLabel()->getString(), closet::pageLabel(0, pages));
        closeScene();
    }
}

// Feeds lists of chosen lengths straight into reloadData, so that the page count, the label and
// the blank cards are checked at the edges of a page and not at whatever length the catalogue has.
TEST_F(ClosetCatalogueTest, PagesLabelsCardIndicesAndBlankCards)
{
    ClosetScene* closet = openFixture(); // 1136 x 640: 4 x 2 cards a page
    ASSERT_NE(closet, nullptr);
    closet->menuButtonClicked(102);
    ASSERT_EQ(closet->getGrid().columns * closet->getGrid().rows, 8);
    // Taken by value, because reloadData changes what the closet shows while this list stays the
    // source for each row.
    const ClosetScene::ItemList all = closet->getShownItems();
    ASSERT_FALSE(all.empty());
    struct Row {
        std::size_t items;
        int pages;
        const char* label;
    };
    // None, one, exactly a page and one over. An empty list has 0 pages, yet its label still reads
    // "1/1".
    const Row rows[] = {{0, 0, "1/1"}, {1, 1, "1/1"}, {8, 1, "1/1"}, {9, 2, "1/2"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.items);
        ClosetScene::ItemList list;
        // Goes round the tab's items when a row needs more than there are, so with eight tops the
        // ninth entry is the first top again. The same item may therefore stand on two cards.
        for (std::size_t i = 0; i < row.items; ++i) list.push_back(all[i % all.size()]);
        closet->reloadData(list);
        EXPECT_EQ(closet->getPageViewManager()->getPageCount(), row.pages);
        EXPECT_EQ(closet->getPageLabel()->getString(), row.label);
        // A turn names the page; an empty category keeps "1/1" whatever the browser reports.
        if (row.pages == 2) {
            // The browser counts pages from 0 and the label from 1, so index 1 of 2 pages reads
            // "2/2".
            closet->PageViewManagerDidChangePage(closet->getPageViewManager(), 1, 2);
            EXPECT_EQ(closet->getPageLabel()->getString(), "2/2");
        } else if (row.pages == 0) {
            closet->PageViewManagerDidChangePage(closet->getPageViewManager(), 0, 1);
            EXPECT_EQ(closet->getPageLabel()->getString(), "1/1");
        }
        // Page 1 holds cards of index 0..7, blank past the end, none of them tappable.
        PageLayer* first = closet->getPageViewManager()->getPageNode(0);
        // Holds for the empty list as well: its page count is 0, but page node 0 exists and
        // carries eight blank cards.
        ASSERT_NE(first, nullptr);
        int index = 0;
        for (engine::Node* child : first->getChildren()) {
            auto* card = dynamic_cast<PageButtonLayer*>(child);
            if (!card) continue;
            const bool blank = index >= static_cast<int>(row.items);
            EXPECT_EQ(card->getButton()->isTouchEnabled(), !blank) << index;
            if (!blank) {
                // The button's tag is the index into the shown list, the same number that
                // itemButtonClicked takes.
                EXPECT_EQ(card->getButton()->getTag(), index);
            } else {
                EXPECT_FALSE(card->isSelected()) << index;
            }
            ++index;
        }
        EXPECT_EQ(index, 8);
        if (row.pages == 2) {
            // Page 2, row 0, column 0 is index 8: columns x (row + page x rows) + column.
            PageLayer* second = closet->getPageViewManager()->getPageNode(1);
            ASSERT_NE(second, nullptr);
            std::vector<PageButtonLayer*> cards;
            for (engine::Node* child : second->getChildren())
                if (auto* card = dynamic_cast<PageButtonLayer*>(child)) cards.push_back(card);
            ASSERT_EQ(cards.size(), 8u);
            // With the numbers put in: 4 x (0 + 1 x 2) + 0 = 8.
            EXPECT_EQ(cards[0]->getButton()->getTag(), 8);
            EXPECT_TRUE(cards[0]->getButton()->isTouchEnabled());
            for (std::size_t i = 1; i < cards.size(); ++i) EXPECT_FALSE(cards[i]->getButton()->isTouchEnabled()) << i;
        }
    }
    // A tap past the end does nothing.
    closet->itemButtonClicked(9);
    EXPECT_FALSE(closet->getAvatar()->isClothChanged());
}

// Opens the closet once per gender with nothing worn, then checks the greeting, the positions of
// the tabs, the item lists and what is left of a tap on an empty tab after entering again.
TEST_F(ClosetCatalogueTest, TabsAndItemsFollowTheGender)
{
    struct Row {
        int gender;
        const char* selectedBackground;
        const char* greeting;
        std::vector<int> recommended; // in recommendation order
        // No two of these tops need the priority to explain their place: the order is also that of
        // falling IDs, from 230200901 down to 50001.
        std::vector<int> tops;        // in catalogue order: higher priority, then higher ID first
        std::vector<int> suits;
    };
    const Row rows[] = {
        {1, "userinterface/closet/myclothe_menubar_chosen.png", "real_14.mp3", {kDottedTop, kStripedTop},
         {kBothTop, kGoneTop, kServedTop, kNoAtlasTop, kTooNewTop, kDottedTop, kStripedTop, kOldTop},
         {kSuitUnknown, kSuitServed, kSuitOnDevice}},
        {0, "userinterface/closet/myclothe_menubar_boy_chosen.png", "real_3.mp3", {kMaleTop}, {kBothTop, kMaleTop, kOldTop}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.gender);
        ClosetScene* closet = openFixture(row.gender, {});
        ASSERT_NE(closet, nullptr);
        // The two genders have different greetings, so the count is 1 in each row although the
        // recorder is not cleared between them.
        EXPECT_EQ(recorder_->countEffectsPlayed(row.greeting), 1u);

        // Every tab, whatever the gender, in catalogue order from x 13; dividers after 107 and 108.
        std::vector<CateButton*> tabs;
        std::vector<float> dividers;
        for (engine::Node* child : closet->getMenu()->getInnerContainer()->getChildren()) {
            if (auto* tab = dynamic_cast<CateButton*>(child)) tabs.push_back(tab);
            else dividers.push_back(child->getPositionX());
        }
        const std::vector<int> ids = {108, 107, 101, 102, 104};
        ASSERT_EQ(tabs.size(), ids.size());
        float x = 13;
        std::vector<float> expectedDividers;
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            EXPECT_EQ(tabs[i]->getTag(), ids[i]);
            EXPECT_EQ(tabs[i]->getPositionX(), x);
            EXPECT_EQ(tabs[i]->getSelectedBgImg(), row.selectedBackground);
            const float width = tabs[i]->getContentSize().width;
            // The first two tabs are 108 and 107, the ones with a divider behind them. For a tab
            // 100 wide at x 13 the divider stands at 129 and the next tab at 144.
            if (i < 2) expectedDividers.push_back(x + width + 16);
            // The fraction is dropped at every step, not once at the end, so the loop has to
            // repeat the same rounding to match the positions exactly.
            x = std::trunc(x + width + 31);
        }
        EXPECT_EQ(dividers, expectedDividers);

        // The items are the gender's (second digit of the ID) and both genders'; 9000 never.
        EXPECT_EQ(listed(closet, 108), row.recommended);
        EXPECT_EQ(listed(closet, 102), row.tops);
        EXPECT_EQ(listed(closet, 107), row.suits);
        for (const auto& item : closet->getAllItems()) EXPECT_NE(item->getId(), kDefaultTop);

        // A tab without items of this gender: no cards, "1/1"; the tap is remembered and marked.
        closet->menuButtonClicked(104);
        EXPECT_TRUE(closet->getShownItems().empty());
        EXPECT_EQ(closet->getPageLabel()->getString(), "1/1");
        EXPECT_EQ(CharacterManager::getInstance()->getClosetCategory(), 104);
        for (CateButton* tab : tabs) EXPECT_EQ(tab->isSelected(), tab->getTag() == 104) << tab->getTag();

        // Entering again keeps one row of tabs and the remembered tab.
        closet->onEnter();
        std::size_t again = 0;
        // Adds 1 for each tab found. The menu is read afresh, because the pointers in tabs were
        // collected before the second onEnter.
        for (engine::Node* child : closet->getMenu()->getInnerContainer()->getChildren())
            again += dynamic_cast<CateButton*>(child) != nullptr;
        EXPECT_EQ(again, ids.size());
        EXPECT_EQ(closet->getCategory(), 104);
        closeScene();
    }
}

// Each row taps one or more items in a newly opened closet and then checks all that a tap can
// touch: toast, dialog, outfit, sound, requests, indicator and the marks on the cards.
TEST_F(ClosetCatalogueTest, ItemTaps)
{
    struct Row {
        const char* name;
        std::vector<int> taps;
        // An empty text means that no toast is showing.
        const char* toast;
        bool updateDialog;
        std::vector<int> wornAfter;
        // Putting on a top takes off the one worn before, so the striped top turns up here
        // whenever another top goes on. For the suit with an unknown member the long hair stands
        // here, though it is known itself: a suit goes on whole or not at all.
        std::vector<int> notWornAfter;
        std::size_t shines;
        // Whether the outfit differs from the saved one, not whether anything was tapped: taking
        // the striped top off and putting it on again ends at false.
        bool changed;
        std::vector<std::string> fetched; // server paths asked for
    };
    const Row rows[] = {
        {"needs a newer version", {kTooNewTop}, "", true, kFixtureWorn, {kTooNewTop}, 0, false, {}},
        {"no atlas on the device", {kNoAtlasTop}, "", false, kFixtureWorn, {kNoAtlasTop}, 0, false, {}},
        {"ID 50001: the warning, then on", {kOldTop}, ClosetScene::kFaultyItemText, false, {kShortHair, kOldTop}, {kStripedTop}, 1, true, {}},
        {"worn: off", {kStripedTop}, "", false, {kShortHair}, {kStripedTop}, 0, true, {}},
        {"worn: off, then on again", {kStripedTop, kStripedTop}, "", false, kFixtureWorn, {}, 1, false, {}},
        {"not worn: shine, on", {kDottedTop}, "", false, {kShortHair, kDottedTop}, {kStripedTop}, 1, true, {}},
        {"served: downloaded, then on", {kServedTop}, "", false, {kShortHair, kServedTop}, {kStripedTop}, 1, true,
         {"/packages/210200905.zip"}},
        {"served, 404", {kGoneTop}, ClosetScene::kDownloadFailedText, false, kFixtureWorn, {kGoneTop}, 0, false,
         {"/packages/210200906.zip"}},
        {"suit on the device", {kSuitOnDevice}, "", false, {kLongHair, kDottedTop}, {kShortHair, kStripedTop}, 1, true, {}},
        {"suit with a served member", {kSuitServed}, "", false, {kLongHair, kServedTop}, {kShortHair, kStripedTop}, 1, true,
         {"/packages/210200905.zip"}},
        {"suit with an unknown member", {kSuitUnknown}, ClosetScene::kFaultyItemText, false, kFixtureWorn, {kLongHair}, 0,
         false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClosetScene* closet = openFixture();
        ASSERT_NE(closet, nullptr);
        const std::size_t shinesBefore = recorder_->countEffectsPlayed("shine_star.mp3");
        std::map<std::string, int> hitsBefore;
        // The server lives for the whole test and two rows fetch 210200905.zip, so the hits are
        // compared as differences from the start of the row.
        for (const std::string& path : row.fetched) hitsBefore[path] = server_.hits(path);
        for (int id : row.taps) {
            tapItem(closet, id);
            // Each tap is settled before the next, since a download finishes in later frames and
            // the checks below need its result.
            ASSERT_TRUE(settle(closet)) << "still waiting after " << id;
        }
        EXPECT_EQ(toastText(), row.toast);
        DialogLayer* dialog = childOf<DialogLayer>(closet);
        EXPECT_EQ(dialog != nullptr, row.updateDialog);
        if (dialog) {
            EXPECT_EQ(dialog->getLocalZOrder(), 10000);
            EXPECT_EQ(dialog->getContentLabel()->getString(), ClosetScene::kUpdateText);
            // The confirm button says roughly "gladly go there", the cancel button "content with
            // things as they are".
            EXPECT_EQ(dialog->getDoneButton()->getTitleText(), "欣然前往");
            EXPECT_EQ(dialog->getCancelButton()->getTitleText(), "安于现状");
        }
        for (int id : row.wornAfter) EXPECT_TRUE(wears(closet, id)) << id;
        for (int id : row.notWornAfter) EXPECT_FALSE(wears(closet, id)) << id;
        EXPECT_EQ(recorder_->countEffectsPlayed("shine_star.mp3") - shinesBefore, row.shines);
        EXPECT_EQ(closet->getAvatar()->isClothChanged(), row.changed) << worn(closet->getAvatar());
        // Exactly one request: none would mean that the item was taken as already present, two
        // that one tap fetched it twice.
        for (const std::string& path : row.fetched) EXPECT_EQ(server_.hits(path) - hitsBefore[path], 1) << path;
        // The indicator never stays to swallow taps.
        if (closet->getIndicator()) {
            EXPECT_FALSE(closet->getIndicator()->isVisible());
        }
        // The cards of the tab last tapped are marked as the avatar wears them.
        const auto& shown = closet->getShownItems();
        // Counts cards only, so it stays in step with the shown list; cards past the end of the
        // list are blank and skipped. After a refused tap the card must be unmarked, because the
        // avatar does not wear the item.
        int index = 0;
        for (engine::Node* child : closet->getPageViewManager()->getPageNode(0)->getChildren()) {
            auto* card = dynamic_cast<PageButtonLayer*>(child);
            if (!card) continue;
            if (index < static_cast<int>(shown.size())) {
                EXPECT_EQ(card->isSelected(), wears(closet, shown[index]->getId())) << shown[index]->getId();
            }
            ++index;
        }
        closeScene();
    }
}

// Runs three faulty entries through one closet, one after the other, so it also shows that a
// warning does not stop the next tap from working.
TEST_F(ClosetCatalogueTest, FaultyEntries)
{
    ClosetScene* closet = openFixture();
    ASSERT_NE(closet, nullptr);
    // An entry of the first generation (ID 99999 or less): the warning, then it goes on.
    ClothingMaterial* old = cloth(kOldTop);
    ASSERT_NE(old, nullptr);
    tapItem(closet, kOldTop);
    EXPECT_EQ(toastText(), ClosetScene::kFaultyItemText);
    EXPECT_TRUE(closet->getAvatar()->isDressPuton(old));

    // A suit whose member list names an item no catalogue holds: the warning, nothing put on,
    // the closet usable (no indicator left swallowing taps).
    Toast::dismiss();
    // Makes the old top part of the saved outfit. Without this isClothChanged would already be
    // true and say nothing about the suit tapped next.
    closet->getAvatar()->saveAllTry();
    // Confirms what the check depends on: the suit's list ends in this ID and the catalogue has no
    // entry for it.
    ASSERT_EQ(CharacterParse::loadSuitList(cloth(kSuitUnknown)->getDisplayFile()).back(), 219999999);
    EXPECT_EQ(cloth(219999999), nullptr);
    tapItem(closet, kSuitUnknown);
    EXPECT_EQ(toastText(), ClosetScene::kFaultyItemText);
    ASSERT_NE(closet->getIndicator(), nullptr);
    EXPECT_FALSE(closet->getIndicator()->isVisible());
    EXPECT_FALSE(closet->getAvatar()->isClothChanged());

    // An item on the device whose package lost its atlas: nothing happens, one log line.
    Toast::dismiss();
    // Emptied so that the search below can find only what this tap logs.
    logged.clear();
    tapItem(closet, kNoAtlasTop);
    EXPECT_FALSE(wears(closet, kNoAtlasTop));
    EXPECT_FALSE(closet->getAvatar()->isClothChanged());
    EXPECT_EQ(toastText(), "");
    EXPECT_NE(logged.find("item 210200904 has no atlas index"), std::string::npos) << logged;
}

// Looks at the closet twice, once between the tap and the answer and once after settle, so that
// both the waiting state and its end are seen.
TEST_F(ClosetCatalogueTest, ServedItemShowsTheIndicatorWhileItDownloads)
{
    ClosetScene* closet = openFixture();
    ASSERT_NE(closet, nullptr);
    tapItem(closet, kServedTop);
    ASSERT_NE(closet->getIndicator(), nullptr);
    EXPECT_TRUE(closet->getIndicator()->isVisible());
    EXPECT_EQ(closet->getIndicator()->getLocalZOrder(), 10000);
    EXPECT_FALSE(wears(closet, kServedTop));
    ASSERT_TRUE(settle(closet));
    EXPECT_TRUE(wears(closet, kServedTop));
    // On the device now: a second tap takes it off without fetching again.
    tapItem(closet, kServedTop);
    EXPECT_FALSE(wears(closet, kServedTop));
    // The server is new for this test, so the plain count will do: one request for the first tap
    // and none for the second.
    EXPECT_EQ(server_.hits("/packages/210200905.zip"), 1);
}

// A visitor's outfit goes into the local settings as text, while a logged-in player's is sent as
// an update and stays uncommitted until answered. The rows cover both ways, their failures and
// saving without a change.
TEST_F(ClosetCatalogueTest, Saves)
{
    struct Row {
        const char* name;
        std::vector<int> wornAtFirst;
        std::vector<int> taps;
        bool visitor;
        bool unwritable;
        bool refusedSend;
        // How often save is pressed; the toast of the last press is the one compared.
        int saves;
        const char* toast;
        std::string stored; // the visitor's settings text
        std::vector<int> sent; // worn IDs of the update sent; empty: nothing sent
    };
    const Row rows[] = {
        {"unchanged", kFixtureWorn, {}, false, false, false, 1, ClosetScene::kUnchangedText, "", {}},
        {"visitor", kFixtureWorn, {kDottedTop}, true, false, false, 1, ClosetScene::kSavedText, "210100901,210200902,", {}},
        {"visitor, the second of two saves", kFixtureWorn, {kDottedTop}, true, false, false, 2, ClosetScene::kUnchangedText,
         "210100901,210200902,", {}},
        {"visitor, store cannot write", kFixtureWorn, {kDottedTop}, true, true, false, 1, ClosetScene::kSaveFailedText, "", {}},
        {"logged in", kFixtureWorn, {kDottedTop}, false, false, false, 1, "", "", {kShortHair, kDottedTop}},
        {"logged in, an unknown ID in the stored role is not sent again", {kShortHair, kStripedTop, 219999999},
         {kDottedTop}, false, false, false, 1, "", "", {kShortHair, kDottedTop}},
        {"logged in, refused send", kFixtureWorn, {kDottedTop}, false, false, true, 1, ClosetScene::kSaveFailedText, "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sentFrames().clear();
        // The settings object is dropped before the path may change, so that the next one is
        // created under this row's path.
        engine::UserDefault::destroyInstance();
        const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
        const std::string blocked = writable + "blocked";
        // A plain file stands where the writable folder should be, so nothing below "blocked/" can
        // be created. Unlike permission bits, this also holds when the tests run as root.
        std::ofstream(blocked) << "not a folder";
        if (row.unwritable) engine::FileUtils::getInstance()->setWritablePath(blocked + "/");
        // Without a registered callback the send is refused; with recordFrame the frame ends up in
        // sentFrames.
        SocketProxy::getInstance()->registerCallback(row.refusedSend ? nullptr : recordFrame);
        ClosetScene* closet = openFixture(1, row.wornAtFirst);
        ASSERT_NE(closet, nullptr);
        // Needed in every row, because closeScene destroys the manager that holds the mode.
        CharacterManager::getInstance()->setVisitorMode(row.visitor);
        for (int id : row.taps) tapItem(closet, id);
        for (int i = 0; i < row.saves; ++i) {
            // Clears the toast of the press before, so the second of two saves is judged by its
            // own text.
            Toast::dismiss();
            closet->saveButtonClicked();
        }
        EXPECT_EQ(toastText(), row.toast);
        // The second visitor save reports "unchanged" precisely because the first one committed,
        // so that row is named by its count and not by its toast.
        const bool committed = row.toast == std::string(ClosetScene::kSavedText) || (row.saves == 2 && row.visitor);
        // A sent outfit is committed only by its answer.
        EXPECT_EQ(closet->getAvatar()->isClothChanged(), !row.taps.empty() && !committed);
        engine::FileUtils::getInstance()->setWritablePath(writable);
        // The settings are opened again from the restored path, so the text compared next comes
        // from the file and not from memory. In the unwritable row this shows that nothing reached
        // the usual file.
        engine::UserDefault::destroyInstance();
        EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(role_store_key), row.stored);
        ASSERT_EQ(sentFrames().size(), row.sent.empty() ? 0u : 1u);
        if (!row.sent.empty()) {
            EXPECT_EQ(sentFrames()[0].command, KessaHouse::C2S_UpdateRole::kCommand);
            KessaHouse::C2S_UpdateRole request;
            uint32_t length = static_cast<uint32_t>(sentFrames()[0].body.size());
            // The recorded body is unpacked again, so the check is on what a receiver would read;
            // unpack returns 0 on success.
            ASSERT_EQ(KessaHouse::unpack(sentFrames()[0].body.data(), length, request), 0);
            EXPECT_EQ(request.mode, 1);
            EXPECT_EQ(request.role.uid, kOwnId);
            std::vector<int> ids;
            for (const auto& item : request.role.finery) ids.push_back(item.itemId);
            // Both lists are sorted, as the order of the worn items is not part of what is
            // expected. An unknown ID that was still sent would show up as a third entry.
            std::sort(ids.begin(), ids.end());
            std::vector<int> expected = row.sent;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(ids, expected);
            // No answer is given in this test, so the closet has to be still waiting when the row
            // ends.
            EXPECT_TRUE(closet->isSaving());
            EXPECT_TRUE(closet->getIndicator()->isVisible());
        } else if (closet->getIndicator()) {
            EXPECT_FALSE(closet->getIndicator()->isVisible());
        }
        // Emptied so that the next row does not find this visitor's text; the rows after it expect
        // "".
        engine::UserDefault::getInstance()->setStringForKey(role_store_key, "");
        closeScene();
    }
}

// Plays the server's part by dispatching the role update event by hand, after a save or before the
// closet has sent anything, and checks that only an answer to its own save counts.
TEST_F(ClosetCatalogueTest, TheAnswerToASave)
{
    struct Row {
        const char* name;
        bool strayFirst; // an answer of another screen's update before the closet sends
        int result;
        // Tells a plain refusal from a lost connection: code 0 gives the closet's general text,
        // 549 one that asks to check the network and try again.
        int code;
        const char* toast;
    };
    const Row rows[] = {
        {"accepted", false, 0, 0, ""},
        {"accepted, after a stray answer", true, 0, 0, ""},
        {"refused, code 0", false, -1, 0, ClosetScene::kSaveFailedText},
        {"connection lost, 549", false, -1, 549, "连接失败，请检查网络状态后重试。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sentFrames().clear();
        // The accepted rows set this, so it is cleared before each row.
        sharedPreview_ = nullptr;
        ClosetScene* closet = openFixture();
        ASSERT_NE(closet, nullptr);
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        tapItem(closet, kDottedTop);
        if (row.strayFirst) {
            // Reports success, the one result that would commit the outfit if the closet took the
            // answer for its own.
            ResponseInfo stray{0, 0, 0};
            dispatcher->dispatchCustomEvent(EVENT_ROLE_UPDATE, &stray);
            stepFrames(2);
            EXPECT_TRUE(closet->getAvatar()->isClothChanged()) << "a stray answer committed";
            EXPECT_EQ(sharedPreview_, nullptr) << "a stray answer opened the share panel";
        }
        closet->saveButtonClicked();
        // Exactly one frame also after the stray answer, so that answer neither blocked the save
        // nor set off one of its own.
        ASSERT_EQ(sentFrames().size(), 1u);
        ResponseInfo answer{row.result, row.code, 0};
        dispatcher->dispatchCustomEvent(EVENT_ROLE_UPDATE, &answer);
        stepFrames(2);
        EXPECT_EQ(toastText(), row.toast);
        EXPECT_FALSE(closet->getIndicator()->isVisible());
        const bool accepted = row.result == 0;
        EXPECT_EQ(closet->getAvatar()->isClothChanged(), !accepted);
        EXPECT_EQ(sharedPreview_, accepted ? closet->getAvatar() : nullptr);
        // Accepted: the own record's worn list is the one sent.
        std::set<int> own;
        for (const auto& item : CharacterManager::getInstance()->getRoleInfo(kOwnId).finery) own.insert(item.itemId);
        // After a refusal the own record still has the striped top, although the avatar goes on
        // wearing the dotted one.
        const std::set<int> expected = accepted ? std::set<int>{kShortHair, kDottedTop} : std::set<int>{kShortHair, kStripedTop};
        EXPECT_EQ(own, expected);
        closeScene();
    }
}

// Leaves the closet through the return button with and without a change, then checks three
// clean-ups: the closet's pictures in the texture cache, the home avatar's outfit and the armature
// dropped on destruction.
TEST_F(ClosetCatalogueTest, ReturnLeavingAndDestruction)
{
    enum class Answer { None, Cancel, Confirm };
    struct Row {
        const char* name;
        int gender;
        bool change;
        Answer answer;
        // Whether the closet has been popped; it decides which scene must be running and whether
        // the pictures must be gone or still there.
        bool left;
        std::vector<int> wornAtFirst;
        int tap;   // the item swapped in when changing
        int saved; // the saved item it replaces
    };
    const Row rows[] = {
        {"unchanged: pops at once", 1, false, Answer::None, true, kFixtureWorn, kDottedTop, kStripedTop},
        {"changed, 取消: stays", 1, true, Answer::Cancel, false, kFixtureWorn, kDottedTop, kStripedTop},
        {"changed, 确定: pops unsaved", 1, true, Answer::Confirm, true, kFixtureWorn, kDottedTop, kStripedTop},
        {"male layout, changed, 确定", 0, true, Answer::Confirm, true, {kBothTop}, kMaleTop, kBothTop},
    };
    const std::regex picture("userinterface/closet/[A-Za-z0-9_]+\\.png");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClosetScene* closet = openFixture(row.gender, row.wornAtFirst);
        ASSERT_NE(closet, nullptr);
        engine::Director* director = engine::Director::getInstance();
        auto& textures = engine::TextureCache::getInstance();
        // The layout's own pictures in the closet folder, as drawn now.
        const std::string layout = fileText(contentDir() + (row.gender == 1 ? ClosetScene::kFemaleLayout : ClosetScene::kMaleLayout));
        std::set<std::string> loaded;
        for (auto it = std::sregex_iterator(layout.begin(), layout.end(), picture); it != std::sregex_iterator(); ++it) {
            // Keeps only names that are in the cache now. A picture that was never loaded would
            // also be absent afterwards and prove nothing.
            if (textures.getTextureForKey(it->str())) loaded.insert(it->str());
        }
        // Makes sure the set is not empty, since the loops over it further down would then pass
        // without checking anything.
        EXPECT_TRUE(loaded.count("userinterface/closet/myclothe_board.png"));
        // This picture is drawn in the closet but lies in another folder, so it shows that leaving
        // does not clear more than the closet's own.
        const char* divider = "userinterface/deco/zhuangxiu_menubar_divideline.png";
        EXPECT_TRUE(textures.getTextureForKey(divider));

        if (row.change) tapItem(closet, row.tap);
        closet->returnButtonClicked();
        DialogLayer* dialog = childOf<DialogLayer>(closet);
        EXPECT_EQ(dialog != nullptr, row.change);
        if (dialog) {
            EXPECT_EQ(dialog->getLocalZOrder(), 10000);
            EXPECT_EQ(dialog->getContentLabel()->getString(), ClosetScene::kLeaveText);
            EXPECT_EQ(dialog->getCancelButton()->getTitleText(), "取消");
            EXPECT_EQ(dialog->getDoneButton()->getTitleText(), "确定");
            engine::ui::Button* button = row.answer == Answer::Cancel ? dialog->getCancelButton() : dialog->getDoneButton();
            // Taps the screen where the button is instead of calling its handler, so the dialog
            // must really receive the touch.
            lumicot::test::tap(button->getWorldPosition());
        }
        stepFrames(30);
        // Home and closet make two scenes; after the pop only home is left.
        EXPECT_EQ(director->getSceneCount(), row.left ? 1u : 2u);
        // The closet can still be asked after the pop, because root_ holds its scene until
        // closeScene.
        EXPECT_EQ(closet->getAvatar()->isClothChanged(), row.change) << "the closet never commits on leaving";
        if (row.left) {
            EXPECT_EQ(director->getRunningScene(), home_.get());
            // Leaving drops the closet folder's pictures (whatever search path found them) and nothing else.
            for (const std::string& name : loaded) EXPECT_FALSE(textures.getTextureForKey(name)) << name;
            EXPECT_TRUE(textures.getTextureForKey(divider));
            // The home room's avatar, dressed again, wears the saved outfit.
            Character* home = CharacterManager::getInstance()->getMyself("host");
            ASSERT_NE(home, nullptr);
            // Dresses the avatar again from the saved role, so an outfit merely tried on in the
            // closet must not turn up here.
            home->refreshDress();
            EXPECT_FALSE(home->isClothChanged());
            EXPECT_TRUE(home->isDressPuton(cloth(row.saved)));
            EXPECT_FALSE(home->isDressPuton(cloth(row.tap)));
        } else {
            EXPECT_EQ(director->getRunningScene(), root_.get());
            for (const std::string& name : loaded) EXPECT_TRUE(textures.getTextureForKey(name)) << name;
        }
        // Destruction drops the item shine's armature.
        EXPECT_TRUE(engine::armature::ArmatureDataManager::getInstance().hasArmatureData("ClothSingleAnimation"));
        closeScene();
        // Objects waiting in the autorelease pool are released only now; until then the closet
        // could still be held and its destructor not yet run.
        engine::AutoreleasePool::getInstance().clear();
        EXPECT_FALSE(engine::armature::ArmatureDataManager::getInstance().hasArmatureData("ClothSingleAnimation"));
    }
}

// The layout with the widget of `tag` (and what it holds) taken out.
std::string layoutWithout(const std::string& text, int tag)
{
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    // A std::function and not auto, because the lambda calls itself through the captured name.
    std::function<void(rapidjson::Value&)> prune = [&](rapidjson::Value& node) {
        if (!node.IsObject() || !node.HasMember("children") || !node["children"].IsArray()) return;
        rapidjson::Value& children = node["children"];
        for (auto it = children.Begin(); it != children.End();) {
            // Each type is checked before the value is read, since rapidjson asserts when a value
            // is read as the wrong type.
            if (it->IsObject() && it->HasMember("tag") && (*it)["tag"].IsInt() && (*it)["tag"].GetInt() == tag) {
                // Erase moves the later children down and returns the place of the next one.
                // Stepping on here as well would skip that sibling, so the increment is in the
                // other branch only.
                it = children.Erase(it);
            } else {
                prune(*it);
                ++it;
            }
        }
    };
    // Only children are taken out; the root widget itself stays even if it carries the tag.
    prune(doc["root"]);
    rapidjson::StringBuffer out;
    // This writer puts no spaces in its output, and the search for "tag":N, in the test below
    // counts on that.
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    doc.Accept(writer);
    return out.GetString();
}

// Takes one tag at a time out of the female layout, opens the closet on the result and counts the
// log lines for that tag, then taps, saves and returns to show that the remaining parts do not
// depend on it.
TEST_F(ClosetCatalogueTest, ALayoutMissingATagLogsItOnceAndLeavesThatPartOut)
{
    const std::string layout = fileText(contentDir() + ClosetScene::kFemaleLayout);
    for (int tag : {8, 5, 10, 15, 16, 17, 19, 130, 18, 131, 149}) {
        SCOPED_TRACE(tag);
        testing_support::TempDirectory folder;
        const std::string broken = layoutWithout(layout, tag);
        // Proves that the widget is really gone. The comma ends the number, so tag 10 is not
        // mistaken for 100.
        ASSERT_EQ(broken.find("\"tag\":" + std::to_string(tag) + ","), std::string::npos);
        std::ofstream(folder.path() + "/" + ClosetScene::kFemaleLayout) << broken;
        // The first folder wins, so the altered layout hides the one in the content folder, while
        // all other files are still found further down the list.
        engine::FileUtils::getInstance()->setSearchPaths({folder.path() + "/", fixtureDir() + "app/", contentDir()});
        // Cleared before opening, because the line about the absent tag is logged while the closet
        // is being built.
        logged.clear();
        ClosetScene* closet = openFixture();
        ASSERT_NE(closet, nullptr);
        const std::string line = std::string(ClosetScene::kFemaleLayout) + " has no tag " + std::to_string(tag);
        std::size_t lines = 0;
        // Counts the lines for this tag alone: the widget's children go with it, so other tags may
        // be reported as well.
        for (std::size_t at = logged.find(line); at != std::string::npos; at = logged.find(line, at + 1)) ++lines;
        EXPECT_EQ(lines, 1u) << logged;

        // The rest still works: a tap, a save, the return.
        closet->menuButtonClicked(102);
        const int index = shownIndex(closet, kDottedTop);
        ASSERT_GE(index, 0);
        // Calls the handler directly, since the layout may lack the very part that shows the
        // cards.
        closet->itemButtonClicked(index);
        EXPECT_TRUE(wears(closet, kDottedTop));
        closet->saveButtonClicked();
        EXPECT_TRUE(closet->isSaving());
        // Return is pressed while the save still waits for its answer; here it is enough that the
        // call and two frames run through.
        closet->returnButtonClicked();
        stepFrames(2);
        closeScene();
    }
}

} // namespace
