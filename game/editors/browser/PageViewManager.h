// Drives a page view with three page nodes that are refilled as the player turns pages.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/ui/PageView.h"

class PageLayer;
class PageLayerDataSource;
class PageViewManagerDelegate;

// A turn counts when the view has settled on a page after a drag; jumps report nothing. When
// the view stops on the first or last of its three nodes while logical pages lie beyond, the
// window is recentred on the next frame: the nodes are refilled around the current page and
// the view jumps to the middle one. Touch is off and turns are ignored until then.
class PageViewManager : public engine::Ref {
public:
    static constexpr const char* kSchedulerKey = "PageViewManagerScheduler";

    static PageViewManager* create();
    bool init() { return true; }
    ~PageViewManager() override;

    // Keeps the view and takes over its page events.
    void setPageView(engine::ui::PageView* pageView);
    engine::ui::PageView* getPageView() const { return pageView_.get(); }
    void setDataSource(PageLayerDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(PageViewManagerDelegate* delegate) { delegate_ = delegate; }

    // Starts over on logical page 0 with `pageCount` pages (0 shows one empty page).
    void reloadData(int pageCount);
    // Every page node asks for its cards again.
    void reloadPagesData();
    void loadPage(PageLayer* page, int index);

    int getCurrentPage() const { return currentPage_; }
    int getPageCount() const { return pageCount_; }
    bool isAcceptingTurns() const { return acceptingTurns_; }
    bool isRecentringPending() const;
    PageLayer* getPageNode(int index) const;

private:
    void onPageViewEvent();
    void recentre();
    void cancelRecentring();
    void report();

    PageLayerDataSource* dataSource_ = nullptr; // not retained
    PageViewManagerDelegate* delegate_ = nullptr; // not retained
    engine::RefPtr<engine::ui::PageView> pageView_;
    int currentPage_ = 0;
    int pageCount_ = 0;
    bool acceptingTurns_ = true;
};
