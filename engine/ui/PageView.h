// Pages side by side, turned one at a time by a horizontal drag.
#pragma once

#include "engine/ui/ScrollView.h"

#include <vector>

namespace engine::ui {

// A release after a drag of more than a fifth of the page width, or a quick flick, turns to
// the neighbouring page; otherwise the view settles back. A turning event is sent when a turn
// starts (not settled) and when the view comes to rest on a page (settled), telling the
// direction of the turn and the page.
class PageView : public ScrollView {
public:
    enum class EventType { TURNING };
    enum class TurnDirection { NONE, FORWARD, BACKWARD };
    using ccPageViewCallback = std::function<void(Ref* sender, EventType type)>;
    static constexpr float kTurnSeconds = 0.3f;

    static PageView* create();
    bool init() override;

    void addPage(Widget* page);
    void insertPage(Widget* page, int index);
    void removePage(Widget* page);
    void removePageAtIndex(int index);
    void removeAllPages();
    const std::vector<Widget*>& getPages() const { return pages_; }
    Widget* getPage(int index) const;
    int getPageCount() const { return int(pages_.size()); }

    // Animated turn to a page; jumpToPage shows it at once.
    void scrollToPage(int index);
    void jumpToPage(int index);
    void setCurrentPageIndex(int index) { jumpToPage(index); }
    int getCurrentPageIndex() const { return current_; }
    TurnDirection getTurnDirection() const { return direction_; }
    bool isSettled() const { return settled_; }

    void addEventListener(ccPageViewCallback callback) { pageCallback_ = std::move(callback); }
    void update(float dt) override;

protected:
    void onSizeChanged() override;
    void handleRelease(const Vec2& location) override;

private:
    void layoutPages();
    void turnTo(int index, bool animated);
    void dispatchTurning();

    std::vector<Widget*> pages_; // children of the inner container
    int current_ = 0;
    TurnDirection direction_ = TurnDirection::NONE;
    bool settled_ = true;
    bool turning_ = false;
    ccPageViewCallback pageCallback_;
};

} // namespace engine::ui
