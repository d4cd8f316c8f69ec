// What a screen hears from its page browser.
#pragma once

class PageViewManager;

class PageViewManagerDelegate {
public:
    virtual ~PageViewManagerDelegate() = default;
    // The logical page now on view (from 0) and the count to show beside it (at least 1).
    virtual void PageViewManagerDidChangePage(PageViewManager* manager, int page, int pageCount) {}
};
