// Layout files into widget trees: kinds, tags, alignment at two visible widths, broken files.
#include "engine/sprite/SpriteSheet.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "tests/engine/formats/DocExample.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using namespace engine::ui;
using namespace lumicot::test;
using engine::Size;
using engine::Vec2;

// Turns layout files into widget trees and checks the result by tag, type, position and
// properties. SetUp loads the sprite sheet first, then each test reads a file or an inline text
// through LayoutReader and picks widgets out with find(), which checks presence and type in one
// go. Most positions are written as sums of margins and sizes, so a failure shows which part is
// off. The button factory is shared by all reads and has to be reset by the test that installs it.
class LayoutReaderTest : public PixelUiTest {
protected:
    void SetUp() override
    {
        PixelUiTest::SetUp();
        // The sheet's frames have to be cached before a layout that names them is read. A fatal
        // failure here keeps the test body from running.
        ASSERT_TRUE(engine::addSpriteFramesWithFile("sheet.plist"));
    }
    // Uses EXPECT because ASSERT works only in functions that return void. A missing tag is
    // reported twice, since dynamic_cast of null is null again; the caller then gets null.
    template <typename T>
    T* find(Widget* root, int tag)
    {
        Widget* w = root->seekWidgetByTag(tag);
        EXPECT_NE(w, nullptr) << "tag " << tag;
        T* typed = dynamic_cast<T*>(w);
        EXPECT_NE(typed, nullptr) << "tag " << tag << " has the wrong kind";
        return typed;
    }
};

TEST_F(LayoutReaderTest, EveryKindIsFoundByTagAndPlacedByItsAlignmentAtTwoWidths)
{
    // 400 is the file's own width. At 600 the aligned widgets have to move with the edges or the
    // centre, while absolute positions stay.
    for (float width : {400.f, 600.f}) {
        SCOPED_TRACE(width);
        Widget* root = LayoutReader::widgetFromFile("all_widgets.json", Size(width, 300));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getContentSize(), Size(width, 300));
        // The position is the lower left corner: top margin 6 and height 40 below the top edge
        // give y = 254.
        EXPECT_EQ(find<Layout>(root, 2)->getPosition(), Vec2(8, 300 - 6 - 40)); // 1: top-left by margins
        // A button's position is its centre, so half its width of 40 is added to the left margin
        // of 12.
        EXPECT_EQ(find<Button>(root, 3)->getPosition(), Vec2(12 + 20, 150));    // 4: left edge, centred
        EXPECT_EQ(find<Text>(root, 5)->getPositionX(), width / 2);              // 2: top centre
        // Right margin 10 and width 80 give x = 310 at width 400 and x = 510 at width 600.
        EXPECT_EQ(find<ScrollView>(root, 7)->getPosition(), Vec2(width - 80 - 10, 100)); // 6: right edge
        EXPECT_EQ(find<ImageView>(root, 10)->getPosition(), Vec2(width / 2, 5 + 25));    // 8: bottom centre
        // At width 400 this is also the middle of the screen. Only the run at 600, where the
        // middle is 300, tells a kept position from a centred one.
        EXPECT_EQ(find<ImageView>(root, 4)->getPosition(), Vec2(200, 150)); // absolute position kept
        // The results are not needed: the calls alone check that each tag exists with the right
        // kind.
        find<TextField>(root, 6);
        find<PageView>(root, 8);
        find<LoadingBar>(root, 9);
        find<Text>(root, 21);
    }
}

TEST_F(LayoutReaderTest, PropertiesOfTheFileReachTheWidgets)
{
    Widget* root = LayoutReader::widgetFromFile("all_widgets.json");
    ASSERT_NE(root, nullptr);
    // Without a visible size the root keeps the size written in the file.
    EXPECT_EQ(root->getContentSize(), Size(400, 300));
    auto* layout = find<Layout>(root, 1);
    EXPECT_EQ(layout->getBackGroundColorOpacity(), 204);
    EXPECT_EQ(find<Layout>(root, 2)->isClippingEnabled(), true);
    Button* ok = find<Button>(root, 3);
    EXPECT_EQ(ok->getTitleText(), "OK");
    EXPECT_TRUE(ok->isPressedActionEnabled());
    EXPECT_TRUE(ok->isTouchEnabled());
    EXPECT_EQ(find<ImageView>(root, 4)->getContentSize(), Size(16, 16)); // the frame's size
    EXPECT_EQ(find<Text>(root, 5)->getString(), "标题");
    TextField* password = find<TextField>(root, 11);
    EXPECT_TRUE(password->isPasswordEnabled());
    EXPECT_EQ(find<TextField>(root, 6)->getMaxLength(), 10);
    auto* list = find<ScrollView>(root, 7);
    EXPECT_EQ(list->getInnerContainerSize(), Size(80, 300));
    // The count is that of the scrolled content; the container that holds it is not counted.
    EXPECT_EQ(list->getChildrenCount(), 1u);
    EXPECT_NE(root->seekWidgetByTag(71), nullptr); // inside the scroll view's container
    auto* pages = find<PageView>(root, 8);
    EXPECT_EQ(pages->getPageCount(), 2);
    // Pages are numbered from 0, so this is the second of the two.
    EXPECT_EQ(pages->getPage(1)->getTag(), 82);
    EXPECT_FLOAT_EQ(find<LoadingBar>(root, 9)->getPercent(), 50);
    EXPECT_EQ(find<ImageView>(root, 10)->getContentSize(), Size(60, 50));

    // Drawn: the nine-slice panel's top-left corner, the frame of the image view.
    scene->addChild(root);
    render();
    // The panel covers y 254..294 and starts at x = 8, so this point lies 2 inside its top-left
    // corner.
    EXPECT_PIXEL(10, 292, kRed);
    EXPECT_PIXEL(200, 150, kRed);
}

TEST_F(LayoutReaderTest, ButtonsComeFromTheInstalledFactory)
{
    // Adds nothing to Button; its type alone proves later that the widget came from the factory.
    struct CountingButton : Button {};
    int made = 0;
    LayoutReader::setButtonFactory([&made]() -> Button* {
        ++made;
        return engine::createAutoreleased<CountingButton>();
    });
    Widget* root = LayoutReader::widgetFromFile("all_widgets.json");
    // Reset before the first ASSERT, which may leave the test early. The factory holds a reference
    // to the local counter and would otherwise outlive it.
    LayoutReader::setButtonFactory(nullptr);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_NE(dynamic_cast<CountingButton*>(root->seekWidgetByTag(3)), nullptr);
}

TEST_F(LayoutReaderTest, TitleStyleWithoutTextAndEnabledOfAnyKind)
{
    // The first title has a style but no text. The reader has to keep size and colour on the
    // button so that a text set later from code appears in them.
    Widget* root = LayoutReader::widgetFromText(R"({"format": "lumicot-layout", "version": 1,
        "root": {"kind": "Layout", "size": [200, 100], "children": [
          {"kind": "Button", "tag": 1, "size": [80, 40], "title": {"fontSize": 34, "textColor": [112, 35, 1]}},
          {"kind": "Button", "tag": 2, "size": [80, 40]},
          {"kind": "ImageView", "tag": 3, "size": [20, 20], "touchEnabled": true, "enabled": false}]}})");
    ASSERT_NE(root, nullptr);
    Button* submit = find<Button>(root, 1);
    submit->setTitleText("提交");
    EXPECT_FLOAT_EQ(submit->getTitleFontSize(), 34);
    EXPECT_EQ(submit->getTitleColor(), (engine::Color3B{112, 35, 1}));
    Button* plain = find<Button>(root, 2);
    EXPECT_TRUE(plain->getProtectedChildren().empty()); // no title member, no title label
    EXPECT_TRUE(plain->isEnabled());
    EXPECT_FALSE(find<ImageView>(root, 3)->isEnabled()); // `enabled` is common to every kind
}

TEST_F(LayoutReaderTest, DocumentedExampleLoadsAndBrokenFilesYieldNothing)
{
    // The example is taken from the format's documentation, so that text and reader cannot drift
    // apart unnoticed.
    Widget* example = LayoutReader::widgetFromText(testing_files::docExample("layout.md"), Size(1136, 640));
    ASSERT_NE(example, nullptr);
    EXPECT_NE(example->seekWidgetByTag(7), nullptr);
    EXPECT_NE(dynamic_cast<Button*>(example->seekWidgetByTag(6)), nullptr);
    // Centred in the parent by code 5.
    Widget* content = example->seekWidgetByTag(7);
    // Works out to (318, 190), the lower left corner of a 500 × 260 box.
    EXPECT_EQ(content->getPosition(), Vec2((1136 - 500) / 2.f, (640 - 260) / 2.f));

    EXPECT_EQ(LayoutReader::widgetFromFile("missing.json"), nullptr);
    // This file exists but is no layout, which is a different failure from the missing one above.
    EXPECT_EQ(LayoutReader::widgetFromFile("sheet.plist"), nullptr);
    // Format and version are valid here, so the unknown kind alone makes the whole read return
    // null.
    EXPECT_EQ(LayoutReader::widgetFromText(R"({"format":"lumicot-layout","version":1,"root":{"kind":"Wheel"}})"), nullptr);
}

} // namespace
