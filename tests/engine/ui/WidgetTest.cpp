// Widget touch rules: hit test, swallowing, hidden widgets, release inside or outside, lookups.
#include "engine/ui/Layout.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using namespace engine::ui;
using lumicot::test::TouchLog;
using Strings = std::vector<std::string>;

// Fixture whose widgets all report to one log, so a test can also check the order of events
// between widgets.
class WidgetTest : public lumicot::test::UiTest {
protected:
    // The rect is in the parent's coordinates, and a null parent means the scene. Later calls put
    // widgets in front of earlier siblings.
    Widget* addWidget(int tag, engine::Rect rect, engine::Node* parent = nullptr)
    {
        Widget* w = lumicot::test::tappable(tag, rect);
        (parent ? parent : scene)->addChild(w);
        log.listen(w);
        return w;
    }
    // Each listener keeps a pointer to this log, so it lives in the fixture and not in a helper's
    // local scope.
    TouchLog log;
};

TEST_F(WidgetTest, ReleaseInsideEndsAndOutsideCancels)
{
    Widget* w = addWidget(1, {100, 100, 50, 50});
    int clicks = 0;
    w->addClickEventListener([&](engine::Ref*) { ++clicks; });
    // The widget spans 100 to 150 on both axes: the first drag is released inside it, the second
    // well outside.
    lumicot::test::drag({110, 110}, {140, 140});
    lumicot::test::drag({110, 110}, {300, 300});
    EXPECT_EQ(log.events, (Strings{"1:began", "1:moved", "1:moved", "1:moved", "1:moved", "1:ended", "1:began",
                                   "1:moved", "1:moved", "1:moved", "1:moved", "1:cancelled"}));
    EXPECT_EQ(clicks, 1);
    // Both positions are in scene coordinates, 110 and not 10 from the widget's corner, and the
    // end position is recorded for a cancelled touch too.
    EXPECT_EQ(w->getTouchBeganPosition(), engine::Vec2(110, 110));
    EXPECT_EQ(w->getTouchEndPosition(), engine::Vec2(300, 300));
    // Coming back inside before the release still ends it.
    log.events.clear();
    lumicot::test::touchBegin({110, 110});
    lumicot::test::touchMove({300, 300});
    // The highlight follows the finger out and back in while the touch stays with the widget, so
    // only the release point decides between ended and cancelled.
    EXPECT_FALSE(w->isHighlighted());
    lumicot::test::touchMove({120, 120});
    EXPECT_TRUE(w->isHighlighted());
    lumicot::test::touchEnd({120, 120});
    EXPECT_EQ(log.events.back(), "1:ended");
}

TEST_F(WidgetTest, FrontWidgetSwallowsAndHiddenOrDisabledTakesNothing)
{
    Widget* back = addWidget(1, {0, 0, 200, 200});
    Widget* front = addWidget(2, {50, 50, 50, 50});
    // The point lies in both widgets, and the front one keeps the touch from the back one.
    lumicot::test::tap({60, 60});
    EXPECT_EQ(log.events, (Strings{"2:began", "2:ended"}));

    log.events.clear();
    front->setVisible(false);
    lumicot::test::tap({60, 60});
    EXPECT_EQ(log.events, (Strings{"1:began", "1:ended"}));

    // A widget under a hidden parent takes nothing either.
    log.events.clear();
    front->setVisible(true);
    Layout* hiddenParent = Layout::create();
    hiddenParent->setContentSize({300, 300});
    hiddenParent->setVisible(false);
    scene->addChild(hiddenParent);
    addWidget(3, {0, 0, 300, 300}, hiddenParent);
    // Widget 3 would cover the point in front of both others, so with the front widget disabled
    // only the back one can answer if the hidden parent is respected.
    front->setEnabled(false);
    lumicot::test::tap({60, 60});
    EXPECT_EQ(log.events, (Strings{"1:began", "1:ended"}));

    // Without swallowing the touch goes on to the widget behind.
    log.events.clear();
    front->setEnabled(true);
    front->setSwallowTouches(false);
    lumicot::test::tap({60, 60});
    // Each phase reaches both widgets, front first, before the next phase starts.
    EXPECT_EQ(log.events, (Strings{"2:began", "1:began", "2:ended", "1:ended"}));
    (void)back;
}

TEST_F(WidgetTest, TouchOutsideAClippingParentIsNotTaken)
{
    Layout* clip = Layout::create();
    clip->setContentSize({100, 100});
    clip->setClippingEnabled(true);
    scene->addChild(clip);
    addWidget(1, {50, 50, 100, 100}, clip); // sticks out of the clip on the right and top
    // (120, 120) is inside the widget, which spans 50 to 150, but outside the clip, which ends at
    // 100.
    lumicot::test::tap({120, 120});
    EXPECT_TRUE(log.events.empty());
    lumicot::test::tap({60, 60});
    EXPECT_EQ(log.events, (Strings{"1:began", "1:ended"}));
}

TEST_F(WidgetTest, SeekByTagAndNameFindsDescendants)
{
    Layout* root = Layout::create();
    root->setTag(1);
    Layout* panel = Layout::create();
    panel->setTag(7);
    Widget* leaf = Widget::create();
    leaf->setTag(8);
    leaf->setName("leaf");
    panel->addChild(leaf);
    root->addChild(panel);
    EXPECT_EQ(root->seekWidgetByTag(8), leaf);
    EXPECT_EQ(root->seekWidgetByTag(7), panel);
    EXPECT_EQ(root->seekWidgetByName("leaf"), leaf);
    EXPECT_EQ(root->seekWidgetByTag(99), nullptr);
    // The static form accepts a null root and finds nothing.
    EXPECT_EQ(Widget::seekWidgetByTag(nullptr, 8), nullptr);
    EXPECT_EQ(leaf->getWidgetParent(), panel);
}

TEST_F(WidgetTest, RelativeChildrenFollowTheParentSize)
{
    Layout* root = Layout::create();
    root->setLayoutType(Layout::Type::RELATIVE);
    root->setContentSize({400, 300});
    scene->addChild(root);
    Widget* left = Widget::create();
    left->setContentSize({40, 20});
    left->setLayoutParameter(LayoutParameter(Align::CenterLeft, {12, 0, 0, 0}));
    root->addChild(left);
    Widget* corner = Widget::create();
    corner->setContentSize({10, 10});
    corner->setLayoutParameter(LayoutParameter(Align::TopRight, {0, 5, 5, 0}));
    root->addChild(corner);
    root->doLayout();
    // Positions are the widgets' centres: x is the margin 12 plus half the width 20, and y is half
    // of 300.
    EXPECT_EQ(left->getPosition(), engine::Vec2(32, 150));
    // The margins of 5 count inwards from the top right: 400 - 5 - 5 = 390 and 300 - 5 - 5 = 290.
    // Widening the parent by 200 then moves only this widget, to 590.
    EXPECT_EQ(corner->getPosition(), engine::Vec2(390, 290));
    root->setContentSize({600, 300});
    root->doLayout();
    EXPECT_EQ(left->getPosition(), engine::Vec2(32, 150));
    EXPECT_EQ(corner->getPosition(), engine::Vec2(590, 290));
}

} // namespace
