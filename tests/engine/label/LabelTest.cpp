// Labels drawn by the real renderer: text-coloured pixels in their rectangle, wrapping, re-rendering.
#include "engine/label/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "tests/support/RenderHarness.h"

#include <gtest/gtest.h>

namespace {

using engine::Color4B;
using engine::Label;
using engine::Rect;

const std::string kFont = LUMICOT_SOURCE_DIR "/content/userinterface/font/FZY4JW--GB1-0.TTF";
// Shared by the label and the pixel count, so the colour that is set and the colour that is looked
// for cannot drift apart.
const Color4B kTipColour{112, 77, 40, 255};

// Gives each test a scene with an opaque white backdrop of 1136 by 640, so any pixel that is not
// white was drawn by a label.
class LabelTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        // The base class sets up first and is torn down last; the scene lives strictly between the
        // two.
        RenderTest::SetUp();
        scene = engine::Scene::create();
        // The z order of -1 keeps the backdrop behind the labels, which the tests add later
        // without an order of their own.
        scene->addChild(engine::LayerColor::create({255, 255, 255, 255}, 1136, 640), -1);
    }
    void TearDown() override
    {
        // Drops the fixture's reference while the base class still has its harness, so the nodes
        // do not outlive it.
        scene = nullptr;
        RenderTest::TearDown();
    }
    // The label's rectangle in world points.
    static Rect worldRect(const Label* label) { return label->getNodeToWorldTransform().applyToRect({{0, 0}, label->getContentSize()}); }
    engine::RefPtr<engine::Scene> scene;
};

TEST_F(LabelTest, RectangleHoldsTextColouredPixelsAndNothingOutside)
{
    Label* label = Label::createWithTTF("加载中，请稍候", kFont, 32);
    ASSERT_NE(label, nullptr);
    label->setTextColor(kTipColour);
    label->setPosition({568, 300});
    scene->addChild(label);
    showFrame(scene);

    Rect rect = worldRect(label);
    // Seven full-width characters at size 32 would take about 224 pixels. The bound of 192 leaves
    // room for the font's own advances but fails if characters are missing.
    EXPECT_GT(rect.size.width, 32 * 6);
    EXPECT_GE(rect.size.height, 32);
    EXPECT_GT(harness.countPixelsNear(rect, kTipColour, 8), 150);
    // Outside the rectangle the backdrop is untouched.
    Rect around{rect.getMinX() - 40, rect.getMinY() - 40, rect.size.width + 80, rect.size.height + 80};
    // The larger rectangle adds 40 on each side and contains the label's own. White pixels inside
    // the label are counted in both numbers and cancel out, so the difference equals the area of
    // the border only if each border pixel is exactly white.
    int whiteAround = harness.countPixelsNear(around, Color4B::WHITE, 0);
    int whiteInside = harness.countPixelsNear(rect, Color4B::WHITE, 0);
    EXPECT_EQ(whiteAround - whiteInside, int(around.size.width * around.size.height - rect.size.width * rect.size.height));
}

TEST_F(LabelTest, LongChineseTextWrapsIntoSeveralInkedLines)
{
    const std::string text = "感谢使用Lumicot。请反馈使用中的意见和问题，谢谢。（10-1000个字符）";
    Label* label = Label::createWithTTF(text, kFont, 24);
    label->setMaxLineWidth(300);
    label->setTextColor({0, 0, 0, 255});
    // With the anchor in the corner, the content box starts at exactly (100, 100), which the band
    // arithmetic below relies on.
    label->setAnchorPoint({0, 0});
    label->setPosition({100, 100});
    scene->addChild(label);
    showFrame(scene);

    ASSERT_GE(label->getStringNumLines(), 3);
    EXPECT_LE(label->getContentSize().width, 300);
    EXPECT_EQ(label->getMaxLineWidth(), 300);
    // Every line band carries ink.
    float lineHeight = label->getContentSize().height / float(label->getStringNumLines());
    for (int i = 0; i < label->getStringNumLines(); ++i) {
        Rect band{100, 100 + label->getContentSize().height - lineHeight * float(i + 1), 300, lineHeight};
        EXPECT_GT(harness.countPixelsNear(band, {0, 0, 0, 255}, 60), 20) << "line " << i;
    }
}

TEST_F(LabelTest, AlignmentPlacesShortLinesInTheBox)
{
    Label* label = Label::createWithTTF("确定", kFont, 28, {400, 100}, engine::TextHAlignment::CENTER,
                                        engine::TextVAlignment::CENTER);
    label->setTextColor({0, 0, 0, 255});
    label->setAnchorPoint({0, 0});
    label->setPosition({0, 0});
    scene->addChild(label);
    showFrame(scene);
    EXPECT_EQ(label->getContentSize(), engine::Size(400, 100));
    // Two glyphs of size 28 cover about 56 by 28, which centred in 400 by 100 lies near x 172 to
    // 228 and y 36 to 64, inside this rectangle.
    EXPECT_GT(harness.countPixelsNear({150, 25, 100, 50}, {0, 0, 0, 255}, 60), 20);
    // A tolerance of 200 from black counts even light grey as ink, so zero here means that the
    // sides hold no faint glyph edges either.
    EXPECT_EQ(harness.countPixelsNear({0, 0, 120, 100}, {0, 0, 0, 255}, 200), 0);
    EXPECT_EQ(harness.countPixelsNear({280, 0, 120, 100}, {0, 0, 0, 255}, 200), 0);
}

TEST_F(LabelTest, RendersOncePerChangeOfTextOrStyleAndUploadsOnce)
{
    Label* label = Label::createWithTTF("十", kFont, 22);
    label->setPosition({300, 300});
    scene->addChild(label);
    // Creation renders the text once; setting the position and joining the scene do not render it
    // again.
    EXPECT_EQ(label->getRenderCount(), 1);
    showFrame(scene);
    lumicot::test::stepFrames(3);
    EXPECT_EQ(harness.renderer().getUploadCount(), 0); // uploaded in the first frame only
    EXPECT_EQ(label->getRenderCount(), 1);

    float narrow = label->getContentSize().width;
    // An equal string, a new colour and a new opacity leave the rendered image as it is. Colour
    // and opacity have to be applied when the label is drawn, or fading would cost a render on
    // each change.
    label->setString("十");
    label->setTextColor({1, 2, 3, 255});
    label->setOpacity(100);
    EXPECT_EQ(label->getRenderCount(), 1);

    label->setString("一二三");
    EXPECT_EQ(label->getRenderCount(), 2);
    EXPECT_GT(label->getContentSize().width, narrow * 2); // measured at once
    // Each setter renders at once, so two changes in a row take the count from 2 to 4; they are
    // not gathered until the next frame.
    label->setFontSize(40);
    label->setAlignment(engine::TextHAlignment::RIGHT);
    EXPECT_EQ(label->getRenderCount(), 4);
    EXPECT_EQ(label->getFontSize(), 40);
    lumicot::test::stepFrames(1);
    // Three renders happened since the last upload, but only the image current at drawing time is
    // uploaded.
    EXPECT_EQ(harness.renderer().getUploadCount(), 1);
}

TEST_F(LabelTest, OpacityAndTextAlphaFadeTheGlyphs)
{
    Label* solid = Label::createWithTTF("图", kFont, 60);
    solid->setTextColor({0, 0, 0, 255});
    solid->setPosition({200, 300});
    Label* faded = Label::createWithTTF("图", kFont, 60);
    // Black at alpha 128 over white gives 255 * (1 - 128/255) = 127, the grey counted below. No
    // pixel can then come within 60 of black.
    faded->setTextColor({0, 0, 0, 128});
    faded->setPosition({400, 300});
    scene->addChild(solid);
    scene->addChild(faded);
    showFrame(scene);
    EXPECT_GT(harness.countPixelsNear(worldRect(solid), {0, 0, 0, 255}, 10), 100);
    EXPECT_EQ(harness.countPixelsNear(worldRect(faded), {0, 0, 0, 255}, 60), 0);
    EXPECT_GT(harness.countPixelsNear(worldRect(faded), {127, 127, 127, 255}, 10), 100);

    // Opacity works apart from the alpha of the text colour: at 0 the opaque black label vanishes.
    solid->setOpacity(0);
    showFrame(scene);
    EXPECT_EQ(harness.countPixelsNear(worldRect(solid), {0, 0, 0, 255}, 200), 0);
}

TEST_F(LabelTest, EmptyTextAndMissingFont)
{
    // Empty text is a valid label of zero size with no lines, unlike a missing font, for which
    // creation returns null.
    Label* empty = Label::createWithTTF("", kFont, 20);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize(), engine::Size::ZERO);
    EXPECT_EQ(empty->getStringNumLines(), 0);
    scene->addChild(empty);
    showFrame(scene); // draws nothing, fails nothing
    EXPECT_EQ(Label::createWithTTF("x", "/nonexistent/font.ttf", 20), nullptr);
    // A failed change of font must leave the label with the font it had, which the next line
    // confirms.
    EXPECT_FALSE(empty->setTTFConfig("/nonexistent/font.ttf", 20));
    EXPECT_EQ(empty->getFontFile(), kFont);
}

} // namespace
