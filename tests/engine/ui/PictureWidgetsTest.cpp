// Pictures on screen: nine-slice corners, sprite-sheet frames in image views, loading bars.
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/SpriteSheet.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/NineSliceSprite.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/RenderHarness.h"

namespace {

using namespace engine::ui;
using engine::Color4B;
using lumicot::test::describe;
using namespace lumicot::test;

// Renders picture widgets at known places and compares single pixels with the colours of the
// fixture pictures. Points are chosen just inside and just outside an edge, so a wrong size, cap
// or clip changes the colour read. Image views take their picture either from a file or from the
// shared frame cache, which one test fills and empties in several ways. The last two tests cover
// what a layout adds: background, clipping, inherited opacity and protected children.
class PictureWidgetsTest : public lumicot::test::PixelUiTest {};

TEST_F(PictureWidgetsTest, NineSliceKeepsCornersUnscaled)
{
    // The picture is 30 × 30 and its centre starts at (10, 10) with size 10 × 10, so each corner
    // is 10 × 10.
    NineSliceSprite* box = NineSliceSprite::create("nine.png", engine::Rect(10, 10, 10, 10));
    ASSERT_NE(box, nullptr);
    box->setAnchorPoint({0, 0});
    box->setPosition(100, 100);
    box->setContentSize({100, 60});
    scene->addChild(box);
    render();
    EXPECT_PIXEL(105, 155, kRed);    // top-left corner
    EXPECT_PIXEL(195, 155, kGreen);  // top-right
    EXPECT_PIXEL(105, 105, kBlue);   // bottom-left
    EXPECT_PIXEL(195, 105, kYellow); // bottom-right
    // 13 from the left edge. Plain stretching would make the corner 10 × 100 / 30 ≈ 33 wide and
    // this point red.
    EXPECT_PIXEL(113, 155, kGrey);   // just past the corner: the stretched top edge
    EXPECT_PIXEL(105, 113, kGrey);
    EXPECT_PIXEL(150, 130, kWhite);  // stretched centre
    EXPECT_PIXEL(205, 130, kBlack);  // outside
    // The picture's own size, unaffected by the content size set above.
    EXPECT_EQ(box->getOriginalSize(), engine::Size(30, 30));
}

TEST_F(PictureWidgetsTest, SheetFramesShowInImageViewsAndAreRemovedByNameFileOrTexture)
{
    ASSERT_TRUE(engine::addSpriteFramesWithFile("sheet.plist"));
    auto& frames = engine::SpriteFrameCache::getInstance();
    EXPECT_TRUE(frames.hasSpriteFrame("yellow.png"));
    // PLIST makes the name refer to a cached sprite frame; without it the name is a file, as in
    // the second view below.
    ImageView* view = ImageView::create("green.png", TextureResType::PLIST);
    ASSERT_TRUE(view->hasTexture());
    EXPECT_EQ(view->getContentSize(), engine::Size(16, 16));
    view->setPosition(300, 300);
    scene->addChild(view);
    // A second view from a local file, stretched to a set size.
    ImageView* file = ImageView::create("button_normal.png");
    file->setAnchorPoint({0, 0});
    file->setPosition(400, 300);
    // Covers 400..480 × 300..310, although the picture itself is 40 × 20.
    file->setSize({80, 10});
    scene->addChild(file);
    render();
    EXPECT_PIXEL(300, 300, kGreen);
    // The 16 × 16 frame is centred on (300, 300) and reaches to 308; x = 310 is already outside.
    EXPECT_PIXEL(307, 307, kGreen);
    EXPECT_PIXEL(310, 300, kBlack);
    EXPECT_PIXEL(475, 305, kBlue);
    EXPECT_PIXEL(475, 312, kBlack);

    frames.removeSpriteFrameByName("red.png");
    EXPECT_FALSE(frames.hasSpriteFrame("red.png"));
    engine::removeSpriteFramesFromFile("sheet.plist");
    EXPECT_FALSE(frames.hasSpriteFrame("blue.png"));
    // Loaded again because the removal by file emptied the cache of this sheet, and the removal by
    // texture needs a frame to start from.
    ASSERT_TRUE(engine::addSpriteFramesWithFile("sheet.plist"));
    frames.removeSpriteFramesFromTexture(frames.getSpriteFrameByName("yellow.png")->getTexture());
    EXPECT_FALSE(frames.hasSpriteFrame("yellow.png"));

    EXPECT_FALSE(engine::addSpriteFramesWithFile("missing.plist"));
    // The file exists, so this covers wrong content rather than a missing file.
    EXPECT_FALSE(engine::addSpriteFramesWithFile("all_widgets.json")); // not an index
}

TEST_F(PictureWidgetsTest, LoadingBarShowsItsPercentFromTheChosenSide)
{
    LoadingBar* bar = LoadingBar::create("bar.png", 50);
    bar->setAnchorPoint({0, 0});
    bar->setPosition(400, 100);
    // This bar is drawn as a nine-slice and the second one is not, so the percentage is checked in
    // both modes.
    bar->setScale9Enabled(true);
    bar->setCapInsets(engine::Rect(2, 2, 16, 6));
    bar->setContentSize({100, 10});
    scene->addChild(bar);
    LoadingBar* right = LoadingBar::create("bar.png", 25);
    right->setAnchorPoint({0, 0});
    right->setPosition(400, 200);
    right->setContentSize({100, 10});
    // Filled from the right, 25 % of 400..500 is 475..500; the first bar at 50 % covers 400..450.
    right->setDirection(LoadingBar::Direction::RIGHT);
    scene->addChild(right);
    render();
    EXPECT_PIXEL(420, 105, kMagenta);
    EXPECT_PIXEL(470, 105, kBlack);
    EXPECT_PIXEL(480, 205, kMagenta);
    EXPECT_PIXEL(420, 205, kBlack);
    // Values above 100 are clamped. The point at 495 shows that the bar is then full.
    bar->setPercent(140);
    EXPECT_FLOAT_EQ(bar->getPercent(), 100);
    render();
    EXPECT_PIXEL(495, 105, kMagenta);
}

TEST_F(PictureWidgetsTest, LayoutBackgroundColourHasItsOwnOpacityAndClipsChildren)
{
    Layout* panel = Layout::create();
    panel->setContentSize({100, 100});
    panel->setPosition(600, 100);
    panel->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    panel->setBackGroundColor({255, 0, 0});
    // Half-opaque red over the black screen gives a red of about 128, hence the tolerance of 8.
    panel->setBackGroundColorOpacity(128);
    panel->setClippingEnabled(true);
    ImageView* big = ImageView::create("white.png");
    big->setAnchorPoint({0, 0});
    big->setPosition(50, 50);
    // The child spans 650..850 in the scene, but the panel ends at 700. It also leaves (610, 110)
    // free for reading the background.
    big->setSize({200, 200});
    panel->addChild(big);
    scene->addChild(panel);
    render();
    Color4B half = pixel(610, 110);
    EXPECT_NEAR(half.r, 128, 8) << describe(half);
    EXPECT_NEAR(half.g, 0, 8);
    EXPECT_PIXEL(680, 180, kWhite);
    EXPECT_PIXEL(720, 180, kBlack); // the child is clipped at the panel's edge
}

TEST_F(PictureWidgetsTest, OpacityCascadesAndProtectedChildrenDrawOutsideTheChildList)
{
    Layout* panel = Layout::create();
    panel->setContentSize({100, 100});
    panel->setPosition(100, 100);
    scene->addChild(panel);
    ImageView* child = ImageView::create("white.png");
    child->setAnchorPoint({0, 0});
    child->setSize({50, 50});
    panel->addChild(child);
    ImageView* extra = ImageView::create("button_normal.png"); // blue, 40 × 20
    extra->setAnchorPoint({0, 0});
    extra->setPosition(60, 60);
    // Here 0 is the drawing order and 44 the tag. The tag is found only through
    // getProtectedChildByTag(), not by the child count or seekWidgetByTag().
    panel->addProtectedChild(extra, 0, 44);
    EXPECT_EQ(panel->getChildrenCount(), 1u);
    EXPECT_EQ(panel->getProtectedChildByTag(44), extra);
    EXPECT_EQ(panel->seekWidgetByTag(44), nullptr);
    render();
    EXPECT_PIXEL(120, 120, kWhite);
    EXPECT_PIXEL(170, 170, kBlue);
    // The children's own opacity is not touched, so setting the panel back to 255 brings the white
    // child back.
    panel->setOpacity(0);
    render();
    EXPECT_PIXEL(120, 120, kBlack); // the child fades with its parent
    EXPECT_PIXEL(170, 170, kBlack); // and so does the protected one
    panel->setOpacity(255);
    panel->removeProtectedChild(extra);
    render();
    EXPECT_PIXEL(170, 170, kBlack);
    EXPECT_PIXEL(120, 120, kWhite);
}

} // namespace
