// The page window driven by real drags on a running page view, and the card grid of a page.
#include "game/editors/browser/PageLayer.h"
#include "game/editors/browser/PageLayerDataSource.h"
#include "game/editors/browser/PageViewManager.h"
#include "game/editors/browser/PageViewManagerDelegate.h"

#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/scene/Scene.h"
#include "engine/ui/PageView.h"
#include "tests/support/EngineTest.h"

#include <utility>
#include <vector>

namespace {

using lumicot::test::drag;
using lumicot::test::stepFrames;
using Report = std::pair<int, int>;

// Drags a running page view with simulated touches, then checks which logical pages its nodes
// stand for, which node is on view and what the delegate was told. The fixture puts one view in a
// running scene and attaches a manager; a single source object is both data source and delegate,
// so it supplies the cards and collects the reports. Window tests call reloadData first, then drag
// and let frames pass, because scrolling and recentring both need them. The last test uses no
// manager and compares card positions on a lone page.
const engine::Size kPage{600, 400};
const engine::Vec2 kOrigin{100, 100};

// Cards are plain nodes tagged with the logical page that asked for them.
struct GridSource : PageLayerDataSource, PageViewManagerDelegate {
    int columns = 2, rows = 2;
    float gapX = 10, gapY = 10;
    engine::Size card{100, 100};
    std::vector<engine::Vec2> offsets; // per row-major index, when given
    std::vector<Report> reports;

    int numberOfColumns(int) override { return columns; }
    int numberOfRows(int) override { return rows; }
    float colsGapOfPageView(int) override { return gapX; }
    float rowsGapOfPageView(int) override { return gapY; }
    engine::Size contentSizeOfPageView(int) override { return kPage; }
    engine::Size subViewSizeOfPageView(int) override { return card; }
    engine::Node* subViewAtPosition(int page, int row, int column) override
    {
        engine::Node* node = engine::Node::create();
        node->setTag(page);
        return node;
    }
    // Offsets are stored row by row: with 4 columns, row 1 column 2 reads entry 1 * 4 + 2 = 6. A
    // short or empty list yields a zero offset instead of an access past its end.
    engine::Vec2 positionOffsetOfSubView(int, int row, int column) override
    {
        const size_t index = size_t(row * columns + column);
        return index < offsets.size() ? offsets[index] : engine::Vec2::ZERO;
    }
    void PageViewManagerDidChangePage(PageViewManager*, int page, int count) override
    {
        reports.emplace_back(page, count);
    }
};

enum class Turn { Forward, Backward, Short };

class PageWindowTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        scene_ = engine::Scene::create();
        view_ = engine::ui::PageView::create();
        view_->setContentSize(kPage);
        view_->setPosition(kOrigin);
        scene_->addChild(view_.get());
        engine::Director::getInstance()->runWithScene(scene_.get());
        manager_ = PageViewManager::create();
        manager_->setPageView(view_.get());
        manager_->setDataSource(&source_);
        manager_->setDelegate(&source_);
        stepFrames(1);
    }
    // The manager goes before the view and the scene. source_ is a plain member that lives until
    // the fixture is destroyed, so the pointers handed over in SetUp stay valid while the manager
    // is held here.
    void TearDown() override
    {
        manager_.reset();
        view_.reset();
        scene_.reset();
        EngineTest::TearDown();
    }

    // A drag through the director's touch input, then frames until the view rests and any
    // recentring has run.
    void turn(Turn how)
    {
        const engine::Vec2 middle = kOrigin + engine::Vec2(kPage.width / 2, kPage.height / 2);
        // Half of the 600 wide page is enough to turn it; 40 is not, and the view falls back.
        // Forward pulls the content left, so the finger goes from x 400 to x 100.
        const float distance = how == Turn::Short ? 40 : 300;
        const float sign = how == Turn::Backward ? 1 : -1;
        drag(middle, middle + engine::Vec2(sign * distance, 0), 6);
        settle();
    }
    void settle()
    {
        // The cap of 240 frames turns a view that never rests into a failed assertion below
        // instead of an endless loop.
        for (int i = 0; i < 240 && (!view_->isSettled() || manager_->isRecentringPending()); ++i) stepFrames(1);
        stepFrames(2);
        ASSERT_TRUE(view_->isSettled());
        ASSERT_FALSE(manager_->isRecentringPending());
    }
    // Reads the window through the manager: entry i is the logical page that node i stands for.
    std::vector<int> nodePages() const
    {
        std::vector<int> pages;
        for (int i = 0; i < view_->getPageCount(); ++i) pages.push_back(manager_->getPageNode(i)->getLayerIdx());
        return pages;
    }

    GridSource source_;
    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<engine::ui::PageView> view_;
    engine::RefPtr<PageViewManager> manager_;
};

struct WindowCase {
    const char* name;
    int pageCount;
    std::vector<Turn> turns;
    std::vector<int> nodePages; // logical page of each node
    int nodeOnView;
    int currentPage;
    std::vector<Report> reports;
};

TEST_F(PageWindowTest, TurnsMoveTheWindowAsTheTableSays)
{
    using T = Turn;
    // With four pages the first turn shows node 1 of {0, 1, 2}. The second lands on node 2, which
    // is page 2 and not the last, so the window slides to {1, 2, 3} and page 2 is then at node 1.
    // With three pages, page 2 is the last and the window stays. Zero pages still give one node
    // and are reported as a count of 1.
    const std::vector<WindowCase> cases = {
        {"no pages", 0, {}, {0}, 0, 0, {{0, 1}}},
        {"no pages, dragged", 0, {T::Forward, T::Backward}, {0}, 0, 0, {{0, 1}}},
        {"two pages there and back", 2, {T::Forward, T::Backward}, {0, 1}, 0, 0, {{0, 2}, {1, 2}, {0, 2}}},
        {"two pages, past the end", 2, {T::Forward, T::Forward}, {0, 1}, 1, 1, {{0, 2}, {1, 2}}},
        {"three pages to the end", 3, {T::Forward, T::Forward}, {0, 1, 2}, 2, 2, {{0, 3}, {1, 3}, {2, 3}}},
        {"ten pages, one turn", 10, {T::Forward}, {0, 1, 2}, 1, 1, {{0, 10}, {1, 10}}},
        {"four pages, two turns", 4, {T::Forward, T::Forward}, {1, 2, 3}, 1, 2, {{0, 4}, {1, 4}, {2, 4}}},
        {"ten pages, back from the second", 10, {T::Forward, T::Backward}, {0, 1, 2}, 0, 0,
         {{0, 10}, {1, 10}, {0, 10}}},
        {"bounce back on the first page", 10, {T::Backward}, {0, 1, 2}, 0, 0, {{0, 10}}},
        {"a short drag settles back", 10, {T::Forward, T::Short, T::Forward}, {1, 2, 3}, 1, 2,
         {{0, 10}, {1, 10}, {2, 10}}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one manager. Clearing here makes the reload's own {0, count} the first
        // report, and the reload has to undo whatever window the previous case left.
        source_.reports.clear();
        manager_->reloadData(c.pageCount);
        settle();
        for (Turn t : c.turns) turn(t);
        EXPECT_EQ(nodePages(), c.nodePages);
        EXPECT_EQ(view_->getCurrentPageIndex(), c.nodeOnView);
        EXPECT_EQ(manager_->getCurrentPage(), c.currentPage);
        EXPECT_EQ(source_.reports, c.reports);
        // Each node's cards were asked for its own logical page.
        for (int i = 0; i < view_->getPageCount(); ++i) {
            PageLayer* node = manager_->getPageNode(i);
            ASSERT_EQ(node->getChildrenCount(), 4u);
            for (engine::Node* card : node->getChildren()) EXPECT_EQ(card->getTag(), node->getLayerIdx());
        }
    }
}

// Eight turns end on page 8 in the middle of {7, 8, 9}; the ninth only moves the view on to node
// 2, as no page follows 9. Going back finds page 8 at node 1 already, so the window need not
// slide.
TEST_F(PageWindowTest, TheLastOfTenPagesDoesNotRecentreAndBounceBackThereMovesNothing)
{
    manager_->reloadData(10);
    for (int i = 0; i < 9; ++i) turn(Turn::Forward);
    EXPECT_EQ(nodePages(), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(view_->getCurrentPageIndex(), 2);
    EXPECT_EQ(source_.reports.back(), Report(9, 10));
    const size_t reports = source_.reports.size();
    turn(Turn::Forward);
    EXPECT_EQ(manager_->getCurrentPage(), 9);
    EXPECT_EQ(source_.reports.size(), reports);
    turn(Turn::Backward);
    EXPECT_EQ(nodePages(), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(view_->getCurrentPageIndex(), 1);
    EXPECT_EQ(source_.reports.back(), Report(8, 10));
}

TEST_F(PageWindowTest, ReloadingDuringAPendingRecentringCancelsIt)
{
    manager_->reloadData(10);
    const engine::Vec2 middle = kOrigin + engine::Vec2(kPage.width / 2, kPage.height / 2);
    drag(middle, middle - engine::Vec2(300, 0), 6);
    // settle() would let the recentring run, so this loop stops at the first frame where it is
    // pending.
    for (int i = 0; i < 240 && !manager_->isRecentringPending(); ++i) stepFrames(1);
    ASSERT_TRUE(manager_->isRecentringPending());
    EXPECT_FALSE(manager_->isAcceptingTurns());
    EXPECT_FALSE(view_->isTouchEnabled());

    source_.reports.clear();
    manager_->reloadData(1); // a tab tapped right after the swipe
    EXPECT_FALSE(manager_->isRecentringPending());
    EXPECT_TRUE(manager_->isAcceptingTurns());
    EXPECT_TRUE(view_->isTouchEnabled());
    // In these frames a task that had survived the reload would still fire and disturb the single
    // page or add a report.
    stepFrames(5);
    EXPECT_EQ(nodePages(), (std::vector<int>{0}));
    EXPECT_EQ(manager_->getCurrentPage(), 0);
    EXPECT_EQ(source_.reports, (std::vector<Report>{{0, 1}}));
}

TEST_F(PageWindowTest, AManagerReleasedFirstLeavesNoTaskAndNoCallbackBehind)
{
    manager_->reloadData(10);
    const engine::Vec2 middle = kOrigin + engine::Vec2(kPage.width / 2, kPage.height / 2);
    drag(middle, middle - engine::Vec2(300, 0), 6);
    for (int i = 0; i < 240 && !manager_->isRecentringPending(); ++i) stepFrames(1);
    ASSERT_TRUE(manager_->isRecentringPending());
    // Serves only as the lookup key in the scheduler after the release and is never dereferenced.
    PageViewManager* raw = manager_.get();
    const size_t reports = source_.reports.size();
    manager_.reset(); // the last reference: the pool let go of it frames ago
    EXPECT_FALSE(engine::Director::getInstance()->getScheduler()->isScheduled(PageViewManager::kSchedulerKey, raw));
    stepFrames(2);
    // The view outlives the manager and can still be dragged; a turn now must not reach the
    // source.
    drag(middle, middle + engine::Vec2(300, 0), 6);
    stepFrames(40);
    EXPECT_EQ(source_.reports.size(), reports);
}

TEST_F(PageWindowTest, WithoutAPageViewReloadingDoesNothing)
{
    engine::RefPtr<PageViewManager> lone = PageViewManager::create();
    lone->setDelegate(&source_);
    lone->reloadData(5);
    EXPECT_EQ(lone->getPageCount(), 0);
    EXPECT_TRUE(source_.reports.empty());
}

struct CardCase {
    int row, column;
    engine::Vec2 offset;
    engine::Vec2 expected;
};

// x is (column + 1) gaps plus column card widths plus the offset, y counts down from the page
// height of 400, and the sum is truncated once more. Row 0 gives 400 - 20 - 164 = 216, row 1 gives
// 400 - 40 - 328 = 32. Column 3 shows that the gap is truncated first: 4 * 10.7 + 427.5 would end
// at 470, not 467.
TEST(PageLayerTest, CardsArePlacedOnTruncatedGridPositions)
{
    lumicot::test::resetDirector();
    GridSource source;
    source.columns = 4;
    source.rows = 2;
    source.gapX = 10.7f; // truncated to 10
    source.gapY = 20.9f; // truncated to 20
    source.card = {142.5f, 164};
    source.offsets.assign(8, engine::Vec2::ZERO);
    source.offsets[6] = {0.6f, 0.6f};
    source.offsets[1] = {-3, 5};
    const std::vector<CardCase> cases = {
        {0, 0, {}, {10, 216}},
        {0, 1, {-3, 5}, {159, 221}},   // 20 + 142.5 - 3 = 159.5
        {0, 3, {}, {467, 216}},        // 40 + 427.5 = 467.5
        {1, 0, {}, {10, 32}},
        {1, 2, {0.6f, 0.6f}, {315, 32}}, // 30 + 285 + 0.6 = 315.6; 32.6
    };
    engine::RefPtr<PageLayer> page = PageLayer::create(&source);
    // The index must be set before the reload, because the cards are requested with it and carry
    // it as their tag.
    page->setLayerIdx(3);
    page->reloadData();
    EXPECT_EQ(page->getContentSize(), kPage);
    EXPECT_FALSE(page->isTouchEnabled());
    ASSERT_EQ(page->getChildrenCount(), 8u);
    for (const CardCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        engine::Node* card = page->getChildren()[size_t(c.row * 4 + c.column)];
        EXPECT_EQ(card->getPosition(), c.expected);
        EXPECT_EQ(card->getTag(), 3);
    }
    page->reloadData(); // the old cards go
    // A reload that only added cards would end with 16.
    EXPECT_EQ(page->getChildrenCount(), 8u);
    lumicot::test::resetDirector();
}

} // namespace
