// Digit-atlas labels, rectangle clipping (nested), sprite batch nodes.
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteBatchNode.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/ClippingRectangleNode.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using namespace engine::ui;
using namespace lumicot::test;
using engine::Color4B;

// Checks three kinds of node by rendering them and reading single pixels: labels cut from a digit
// picture, nested clip rectangles and sprite batches. The expected values follow from simple
// grids, such as 8 × 12 cells or tiles 30 apart. Some tests change a node and render again to show
// that the old picture is gone.
class NodesTest : public PixelUiTest {};

TEST_F(NodesTest, DigitAtlasLabelDrawsOneCellPerCharacter)
{
    // Cells are 8 × 12 and the first one stands for '0', so three characters make a label of 24 ×
    // 12.
    AtlasLabel* label = AtlasLabel::create("105", "digits.png", 8, 12, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), engine::Size(24, 12));
    label->setAnchorPoint({0, 0});
    label->setPosition(100, 100);
    scene->addChild(label);
    render();
    // In the digit picture, digit d has the grey level 50 + 20 × d: 70 for 1, 150 for 5, 230 for
    // 9. The points read are the cell centres, 8 apart.
    auto grey = [](int level) { return Color4B(level, level, level, 255); };
    EXPECT_PIXEL(104, 106, grey(70));  // "1"
    EXPECT_PIXEL(112, 106, grey(50));  // "0"
    EXPECT_PIXEL(120, 106, grey(150)); // "5"
    label->setString("9");
    EXPECT_EQ(label->getContentSize(), engine::Size(8, 12));
    render();
    EXPECT_PIXEL(104, 106, grey(230));
    // The shorter text must leave nothing of the former second cell.
    EXPECT_PIXEL(112, 106, kBlack);
    EXPECT_EQ(AtlasLabel::create("1", "missing.png", 8, 12, '0'), nullptr);
}

TEST_F(NodesTest, ClipsNestAndIntersect)
{
    Layout* outer = Layout::create(); // clips to 100..200 × 100..200
    outer->setPosition(100, 100);
    outer->setContentSize({100, 100});
    outer->setClippingEnabled(true);
    scene->addChild(outer);
    // The rectangle is in the node's own space and moves with the outer layout. Together both
    // clips leave 150..200 × 100..190.
    ClippingRectangleNode* inner = ClippingRectangleNode::create(engine::Rect(50, 0, 135, 90)); // 150..285 × 100..190
    outer->addChild(inner);
    ImageView* fill = ImageView::create("white.png");
    fill->setAnchorPoint({0, 0});
    // Larger than both clips, so every black point below is the work of a clip.
    fill->setSize({300, 300});
    inner->addChild(fill);
    render();
    EXPECT_PIXEL(160, 150, kWhite);
    EXPECT_PIXEL(140, 150, kBlack); // outside the inner clip
    EXPECT_PIXEL(210, 150, kBlack); // outside the outer clip
    EXPECT_PIXEL(160, 195, kBlack); // above the inner clip
    // Switches off only this node's clip; x = 140 is still inside the outer one.
    inner->setClippingEnabled(false);
    render();
    EXPECT_PIXEL(140, 150, kWhite);
}

TEST_F(NodesTest, BatchTakesOnlySpritesOfItsTexture)
{
    // Room for 29 sprites at first, fewer than the 40 added below, so the batch has to grow.
    engine::SpriteBatchNode* batch = engine::SpriteBatchNode::create("nine.png", 29);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getCapacity(), 29u);
    scene->addChild(batch);
    for (int i = 0; i < 40; ++i) {
        engine::Sprite* tile = engine::Sprite::createWithTexture(batch->getTexture());
        tile->setAnchorPoint({0, 0});
        // Ten columns and four rows, 30 apart: tile 0 at (300, 300), tile 39 at (570, 390).
        tile->setPosition(float(300 + (i % 10) * 30), float(300 + (i / 10) * 30));
        tile->setTag(i);
        batch->addChild(tile);
    }
    EXPECT_EQ(batch->getChildrenCount(), 40u);
    EXPECT_GE(batch->getCapacity(), 40u);
    // A sprite with another texture is left out, so the count stays at 40.
    batch->addChild(engine::Sprite::create(std::string(LUMICOT_FIXTURES_DIR) + "/ui/white.png"));
    EXPECT_EQ(batch->getChildrenCount(), 40u);
    batch->getChildByTag(0)->setVisible(false);
    render();
    EXPECT_PIXEL(305, 325, kBlack); // the hidden tile's top-left corner
    EXPECT_PIXEL(335, 325, kRed);   // the next tile's
    // All visible tiles go out in one draw call, even after the growth and with one tile hidden.
    EXPECT_EQ(harness.renderer().getDrawCallCount(), 1);
}

} // namespace
