// Scroll view clamping and child taps, page turns with direction and page, table cell reuse.
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TableView.h"
#include "tests/engine/ui/UiTestSupport.h"

#include <set>

namespace {

using namespace engine::ui;
using engine::Size;
using engine::Vec2;
using lumicot::test::drag;
using lumicot::test::stepFrames;
using lumicot::test::tap;
using lumicot::test::tappable;

class ScrollingTest : public lumicot::test::UiTest {};

TEST_F(ScrollingTest, ScrollViewClampsAndBouncesBack)
{
    ScrollView* view = ScrollView::create();
    view->setContentSize({100, 100});
    view->setPosition(100, 100);
    view->setInnerContainerSize({100, 400});
    scene->addChild(view);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -300)); // showing the top

    drag({150, 150}, {150, 250}); // content up by 100: towards the bottom
    EXPECT_FALSE(view->isDragging());
    stepFrames(60);
    EXPECT_GT(view->getInnerContainerPosition().y, -300);
    EXPECT_LE(view->getInnerContainerPosition().y, 0);

    drag({150, 110}, {150, 190}, 4);
    drag({150, 110}, {150, 190}, 4);
    drag({150, 110}, {150, 190}, 4);
    drag({150, 110}, {150, 190}, 4);
    stepFrames(120);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0)); // the bottom edge, after any bounce

    view->jumpToPercentVertical(0);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -300));
    view->setInnerContainerPosition({50, 80});
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0)); // clamped; x never scrolls
    view->scrollToTop(0.2f);
    stepFrames(30);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -300));
}

TEST_F(ScrollingTest, ChildrenActOnTapButADragCancelsThem)
{
    ScrollView* view = ScrollView::create();
    view->setDirection(ScrollView::Direction::Horizontal);
    view->setContentSize({200, 50});
    view->setInnerContainerSize({600, 50});
    scene->addChild(view);
    Widget* tab = tappable(5, {0, 0, 50, 50});
    view->addChild(tab);
    EXPECT_EQ(view->getChildrenCount(), 1u);
    lumicot::test::TouchLog log;
    log.listen(tab);
    tap({20, 20});
    EXPECT_EQ(log.events, (std::vector<std::string>{"5:began", "5:ended"}));
    log.events.clear();
    bool draggingSeen = false;
    view->addEventListener([&](engine::Ref*, ScrollView::EventType type) {
        if (type == ScrollView::EventType::SCROLLING && view->isDragging()) draggingSeen = true;
    });
    drag({40, 20}, {10, 20}, 6);
    EXPECT_TRUE(draggingSeen);
    EXPECT_EQ(log.events.back(), "5:cancelled");
    EXPECT_LT(view->getInnerContainerPosition().x, 0);

    // With its touches off the view stays put, and the child acts even after a drag.
    view->jumpToLeft();
    view->setTouchEnabled(false);
    log.events.clear();
    drag({40, 20}, {10, 20}, 6);
    EXPECT_EQ(view->getInnerContainerPosition().x, 0);
    EXPECT_EQ(log.events.back(), "5:ended");
}

TEST_F(ScrollingTest, PageViewTurnsAndReportsDirectionAndPage)
{
    PageView* pages = PageView::create();
    pages->setContentSize({200, 100});
    scene->addChild(pages);
    for (int i = 0; i < 3; ++i) {
        Layout* page = Layout::create();
        page->setTag(80 + i);
        pages->addPage(page);
    }
    std::vector<std::string> turns;
    pages->addEventListener([&](engine::Ref*, PageView::EventType) {
        const char* d[] = {"none", "forward", "backward"};
        turns.push_back(std::string(d[int(pages->getTurnDirection())]) + ":" +
                        std::to_string(pages->getCurrentPageIndex()) + (pages->isSettled() ? ":settled" : ""));
    });
    drag({150, 50}, {50, 50}, 5); // half a page to the left: the next page
    stepFrames(30);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_EQ(pages->getInnerContainerPosition(), Vec2(-200, 0));
    drag({50, 50}, {70, 50}, 5); // too short: back to the same page
    stepFrames(30);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    drag({50, 50}, {150, 50}, 5);
    stepFrames(30);
    EXPECT_EQ(turns, (std::vector<std::string>{"forward:1", "forward:1:settled", "none:1", "none:1:settled",
                                               "backward:0", "backward:0:settled"}));
    turns.clear();
    pages->jumpToPage(2);
    EXPECT_EQ(pages->getInnerContainerPosition(), Vec2(-400, 0));
    EXPECT_TRUE(turns.empty()); // a jump is not a turn
    EXPECT_EQ(pages->getPage(2)->getTag(), 82);
    pages->removeAllPages();
    EXPECT_EQ(pages->getPageCount(), 0);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
}

struct CountingSource : TableViewDataSource, TableViewDelegate {
    Size cellSizeForTable(TableView*) override { return {100, 40}; }
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override
    {
        TableViewCell* cell = table->dequeueCell();
        if (cell) {
            ++reused;
        } else {
            cell = TableViewCell::create();
            ++created;
            cell->setContentSize({100, 40});
            Widget* button = tappable(1000, {60, 5, 30, 30});
            button->addClickEventListener([this](engine::Ref* sender) {
                buttonClicks.push_back(int(static_cast<TableViewCell*>(static_cast<Widget*>(sender)->getParent())->getIdx()));
            });
            cell->addChild(button);
        }
        built.insert(idx);
        return cell;
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(int(cell->getIdx())); }

    ssize_t count = 20;
    int created = 0, reused = 0;
    std::set<ssize_t> built;
    std::vector<int> touched, buttonClicks;
};

TEST_F(ScrollingTest, TableViewReusesCellsAndReportsTheTouchedCell)
{
    CountingSource source;
    TableView* table = TableView::create(&source, {100, 100});
    table->setDelegate(&source);
    table->setPosition(0, 0);
    scene->addChild(table);
    EXPECT_EQ(source.created, 3); // 40-point cells in a 100-point view: 0, 1, 2
    EXPECT_NE(table->cellAtIndex(0), nullptr);
    EXPECT_EQ(table->cellAtIndex(3), nullptr);
    // Cell 0 at the top: y from 60 to 100.
    tap({20, 80});
    tap({20, 30}); // cell 1 (20..60)
    EXPECT_EQ(source.touched, (std::vector<int>{0, 1}));
    tap({75, 80}); // the button inside cell 0 acts, the cell is not touched
    EXPECT_EQ(source.buttonClicks, (std::vector<int>{0}));
    EXPECT_EQ(source.touched.size(), 2u);

    // Scroll to the far end: every index gets built, but only a few cells are ever made.
    for (int i = 0; i < 20; ++i) table->setContentOffset({0, -760.f + 40 * i});
    EXPECT_EQ(source.built.size(), 20u);
    EXPECT_LE(source.created, 5);
    EXPECT_GT(source.reused, 10);
    EXPECT_NE(table->cellAtIndex(19), nullptr);

    // A drag starting on the button scrolls the table and touches nothing.
    table->setContentOffset({0, -760});
    source.touched.clear();
    source.buttonClicks.clear();
    drag({75, 80}, {75, 20}, 6);
    EXPECT_TRUE(source.touched.empty());
    EXPECT_TRUE(source.buttonClicks.empty());

    source.count = 2;
    table->reloadData();
    EXPECT_EQ(table->getInnerContainerSize(), Size(100, 100));
    EXPECT_EQ(table->cellAtIndex(5), nullptr);
    EXPECT_NE(table->cellAtIndex(1), nullptr);
}

TEST_F(ScrollingTest, HorizontalTableStartsAtTheLeft)
{
    struct Wide : CountingSource {
        Size cellSizeForTable(TableView*) override { return {480, 332}; }
    } wide;
    TableView* table = TableView::create(&wide, {960, 332});
    table->setDirection(ScrollView::Direction::Horizontal);
    table->reloadData();
    scene->addChild(table);
    EXPECT_EQ(table->getInnerContainerSize(), Size(480 * 20, 332));
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Vec2(0, 0));
    EXPECT_EQ(table->cellAtIndex(1)->getPosition(), Vec2(480, 0));
    table->setContentOffset({-480 * (20 - 2), 0});
    EXPECT_NE(table->cellAtIndex(19), nullptr);
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
}

TEST_F(ScrollingTest, BuildingTheLastCellMayReloadTheTable)
{
    // Like a paged list: building the last card asks for more, and the table reloads.
    struct Paged : CountingSource {
        TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) override
        {
            TableViewCell* cell = CountingSource::tableCellAtIndex(table, idx);
            if (idx == count - 1 && count < 12) {
                count += 4;
                table->reloadData();
            }
            return cell;
        }
    } paged;
    paged.count = 4;
    TableView* table = TableView::create(&paged, {100, 200}); // five cells fit in the view
    scene->addChild(table);
    EXPECT_EQ(paged.count, 8); // the fourth card was built and asked for four more
    EXPECT_EQ(table->getInnerContainerSize(), Size(100, 8 * 40));
    EXPECT_EQ(table->cellAtIndex(7), nullptr);
    table->setContentOffset({0, 0}); // the bottom: card 7 is built and asks for more
    EXPECT_EQ(paged.count, 12);
    EXPECT_EQ(table->getInnerContainerSize(), Size(100, 12 * 40));
    // The reload kept what was on screen.
    EXPECT_NE(table->cellAtIndex(7), nullptr);
    EXPECT_EQ(table->getContentOffset(), engine::Vec2(0, -160));
    table->setContentOffset({0, 0});
    EXPECT_NE(table->cellAtIndex(11), nullptr);
    EXPECT_EQ(paged.count, 12);
}

} // namespace
