// The page window: reloading, turns, the deferred recentring and the reports.
#include "game/editors/browser/PageViewManager.h"

#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "game/editors/browser/PageLayer.h"
#include "game/editors/browser/PageViewManagerDelegate.h"

#include <algorithm>

namespace {

// Shows any number of logical pages through at most three page nodes. A settled turn moves
// currentPage_ by one; on an inner page of a longer list the nodes are then refilled around it a
// frame later, otherwise the turn is reported at once. acceptingTurns_ and the view's touch switch
// are turned off and on together around that delay. The data source and delegate are bare
// pointers, so they must outlive their use here.
constexpr int kWindow = 3;

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

} // namespace

PageViewManager* PageViewManager::create() { return engine::createAutoreleased<PageViewManager>(); }

PageViewManager::~PageViewManager()
{
    // The view may outlive us (it belongs to the screen's tree): it must not call back.
    if (pageView_) pageView_->addEventListener(nullptr);
    // The queued callback captures this object, so it must not stay scheduled after destruction.
    scheduler()->unscheduleAllForTarget(this);
}

void PageViewManager::setPageView(engine::ui::PageView* pageView)
{
    if (pageView_) pageView_->addEventListener(nullptr);
    // Has to run while pageView_ is still the old view, so that touch is given back to that one.
    cancelRecentring();
    pageView_ = pageView;
    if (pageView_) {
        pageView_->addEventListener([this](engine::Ref*, engine::ui::PageView::EventType) { onPageViewEvent(); });
    }
}

bool PageViewManager::isRecentringPending() const { return scheduler()->isScheduled(kSchedulerKey, const_cast<PageViewManager*>(this)); }

PageLayer* PageViewManager::getPageNode(int index) const
{
    return pageView_ ? dynamic_cast<PageLayer*>(pageView_->getPage(index)) : nullptr;
}

void PageViewManager::cancelRecentring()
{
    scheduler()->unschedule(kSchedulerKey, this);
    // Dropping the queued call alone would leave the view untouchable, since recentre() is what
    // normally restores touch and turns.
    if (pageView_) pageView_->setTouchEnabled(true);
    acceptingTurns_ = true;
}

void PageViewManager::reloadData(int pageCount)
{
    if (!pageView_) return;
    // A recentring queued for the old pages would fill the new nodes with pages that no
    // longer exist.
    cancelRecentring();
    pageCount_ = std::max(0, pageCount);
    currentPage_ = 0;
    pageView_->jumpToPage(0);
    pageView_->removeAllPages();
    if (pageCount_ == 0) {
        // An empty list is reported as page 0 of 1, although pageCount_ stays 0.
        if (delegate_) delegate_->PageViewManagerDidChangePage(this, 0, 1);
        PageLayer* page = PageLayer::create(dataSource_);
        pageView_->addPage(page);
        loadPage(page, 0);
        return;
    }
    const int nodes = std::min(pageCount_, kWindow);
    for (int i = 0; i < nodes; ++i) {
        PageLayer* page = PageLayer::create(dataSource_);
        pageView_->addPage(page);
        loadPage(page, i);
    }
    pageView_->jumpToPage(0);
    report();
}

void PageViewManager::reloadPagesData()
{
    if (!pageView_) return;
    for (engine::ui::Widget* widget : pageView_->getPages()) {
        if (auto* page = dynamic_cast<PageLayer*>(widget)) page->reloadData();
    }
}

void PageViewManager::loadPage(PageLayer* page, int index)
{
    if (!page) return;
    // The index must be set first, because the page's reload asks the data source about it.
    page->setLayerIdx(index);
    page->reloadData();
}

void PageViewManager::onPageViewEvent()
{
    if (!acceptingTurns_ || !pageView_ || !pageView_->isSettled()) return;
    using Direction = engine::ui::PageView::TurnDirection;
    const Direction direction = pageView_->getTurnDirection();
    // A drag short of a turn settles back where it was: nothing moved.
    if (direction == Direction::NONE) return;
    const int step = direction == Direction::BACKWARD ? -1 : 1;
    // The inner max keeps the range valid with no pages, where pageCount_ - 1 would be -1.
    currentPage_ = std::clamp(currentPage_ + step, 0, std::max(0, pageCount_ - 1));
    // With 5 pages, stopping on 1, 2 or 3 recentres; on 0 or 4 the nodes already hold that end of
    // the list and stay. With 3 pages or fewer each page has its own node.
    if (pageCount_ > kWindow && currentPage_ > 0 && currentPage_ < pageCount_ - 1) {
        acceptingTurns_ = false;
        pageView_->setTouchEnabled(false);
        // Runs once, after the view's own event has returned, rather than refilling its pages from
        // inside the callback. The report waits for it too.
        scheduler()->schedule([this](float) { recentre(); }, this, 0, 0, 0, false, kSchedulerKey);
        return;
    }
    report();
}

void PageViewManager::recentre()
{
    if (!pageView_) return;
    // On page 5 the nodes get pages 4, 5 and 6. Queuing this only for inner pages ensures that
    // both neighbours exist.
    for (int i = 0; i < kWindow; ++i) loadPage(getPageNode(i), currentPage_ - 1 + i);
    pageView_->jumpToPage(1);
    pageView_->setTouchEnabled(true);
    acceptingTurns_ = true;
    // Reported last, so the delegate finds the nodes refilled and turns accepted again.
    report();
}

void PageViewManager::report()
{
    if (delegate_) delegate_->PageViewManagerDidChangePage(this, currentPage_, pageCount_);
}
