// A whole screen: a layout file with a playing armature, drawn headless at two moments.
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/sprite/SpriteSheet.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using namespace engine::ui;
using namespace lumicot::test;

class DemoScreenTest : public PixelUiTest {
protected:
    void TearDown() override
    {
        engine::armature::ArmatureDataManager::getInstance().removeArmatureFileInfo("demo.ExportJson");
        PixelUiTest::TearDown();
    }
};

TEST_F(DemoScreenTest, LayoutWithAPlayingArmatureDrawsAndMoves)
{
    ASSERT_TRUE(engine::addSpriteFramesWithFile("sheet.plist"));
    ASSERT_EQ(engine::armature::ArmatureDataManager::getInstance().addArmatureFileInfo("demo.ExportJson"), "demo");
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    Widget* screen = LayoutReader::widgetFromFile("all_widgets.json", visible);
    ASSERT_NE(screen, nullptr);
    scene->addChild(screen);
    // The armature stands in the middle of the screen, over the layout.
    auto* armature = engine::armature::Armature::create("demo");
    armature->setAnchorPoint({0, 0});
    armature->setPosition(700, 300); // bone space origin at (720, 300)
    screen->addChild(armature, 10);
    armature->getAnimation()->playWithIndex(0, 0, 1);
    Button* ok = dynamic_cast<Button*>(screen->seekWidgetByTag(3));
    ASSERT_NE(ok, nullptr);
    const engine::Vec2 okCentre = ok->getPosition(); // code 4: left edge, centred vertically

    render();
    EXPECT_PIXEL(okCentre.x - 17, okCentre.y + 8, kBlue); // the button's normal picture, off its title
    EXPECT_PIXEL(10, visible.height - 8, kRed);          // nine-slice panel corner, top-left by margins
    EXPECT_PIXEL(755, 310, kBlue);                       // the arm at frame 0
    EXPECT_PIXEL(720, 328, kRed);                        // the head

    stepFrames(5, 0.1f);
    harness.readBack();
    EXPECT_PIXEL(okCentre.x - 17, okCentre.y + 8, kBlue);
    EXPECT_PIXEL(755, 310, kBlack);                      // the arm has turned away
    EXPECT_PIXEL(750.6f, 299.4f, kBlue);                 // 45° clockwise about (740, 310)

    // A tap on the button still reaches it while the armature plays.
    bool clicked = false;
    ok->addClickEventListener([&](engine::Ref*) { clicked = true; });
    tap(okCentre);
    EXPECT_TRUE(clicked);
}

} // namespace
