// The toast and the dialog drawn headless over a scene, with small pictures and a small dialog
// layout of the test's own; the toast's replacement rules; the indicator's flags.
#include "tests/support/RenderHarness.h"
#include "tests/support/TempDirectory.h"

#include "engine/base/MainThread.h"
#include "engine/label/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/DialogLayer.h"
#include "game/app/Toast.h"

#include <filesystem>
#include <functional>
#include <fstream>

using lumicot::test::RenderTest;

namespace {

// Draws the toast, the dialog and the activity indicator over a plain coloured scene and checks
// them by pixels, positions, callbacks and touches. The first fixture writes flat pictures and a
// small dialog layout to a temporary directory, so expected places and colours follow from known
// numbers; the second repeats the main checks with the packaged content. Both change process-wide
// state, namely the search paths, the notification node, the current toast and the texture cache,
// and put it back or clear it in TearDown. The flat colours differ clearly, so one pixel tells
// which element covers a point.
const engine::Color4B kSceneColor{40, 120, 200, 255};
const engine::Color4B kToastBox{20, 20, 20, 255};
const engine::Color4B kDoneIcon{0, 200, 0, 255};
const engine::Color4B kButtonColor{230, 180, 60, 255};
const engine::Color4B kPanelColor{250, 240, 220, 255};

// Fills the whole picture with one colour, four bytes per pixel. The ASSERT lines return from this
// helper only, so after a failed write the calling SetUp still goes on.
void writePicture(const std::string& path, int width, int height, engine::Color4B color)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {color.r, color.g, color.b, color.a});
    engine::RefPtr<engine::Image> image = engine::Image::create();
    ASSERT_TRUE(image->initWithRawData(rgba.data(), width, height));
    ASSERT_TRUE(image->saveToFile(path));
}

// A panel of 600 × 360 in the middle with the content area and two buttons.
constexpr const char* kDialogLayout = R"({
  "format": "lumicot-layout", "version": 1, "designSize": [1136, 640],
  "root": {"kind": "Layout", "size": [1136, 640], "children": [
    {"kind": "Layout", "tag": 4, "position": [268, 140], "size": [600, 360], "backgroundColor": [250, 240, 220, 255],
     "children": [
       {"kind": "Layout", "tag": 7, "position": [50, 150], "size": [500, 180]},
       {"kind": "Button", "tag": 5, "position": [150, 70], "size": [180, 70], "image": "ui/button.png"},
       {"kind": "Button", "tag": 6, "position": [450, 70], "size": [180, 70], "image": "ui/button.png"}
     ]}
  ]}
})";

class FeedbackWidgetsTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The height of 102 is the box height the toast test counts on; the width is only a start,
        // since the box is sized to its text.
        writePicture(dir / "userinterface/toast_darkbg.png", 140, 102, kToastBox);
        writePicture(dir / "userinterface/toast_icon_done.png", 40, 40, kDoneIcon);
        writePicture(dir / "userinterface/toast_icon_attention.png", 40, 40, {220, 0, 0, 255});
        writePicture(dir / "ui/button.png", 180, 70, kButtonColor);
        std::ofstream(dir / "DialogUI_1.json") << kDialogLayout;
        // Kept because the search paths belong to a shared object and TearDown has to restore
        // them.
        previousPaths = engine::FileUtils::getInstance()->getSearchPaths();
        // The temporary directory comes first, so the test's own layout and pictures win over
        // those of the same name in content/, which supplies whatever is not written here.
        engine::FileUtils::getInstance()->setSearchPaths({dir.path(), std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(kSceneColor, 1136, 640));
    }
    void TearDown() override
    {
        // Dismissing runs a toast's pending callback. A test whose callback captures its locals
        // must therefore finish that toast before its body ends, as those locals are gone by now.
        Toast::dismiss();
        engine::Director::getInstance()->setNotificationNode(nullptr);
        engine::FileUtils::getInstance()->setSearchPaths(previousPaths);
        // Textures made from these pictures must not be served to a later test.
        engine::TextureCache::getInstance().removeAllTextures();
        RenderTest::TearDown();
    }

    testing_support::TempDirectory dir;
    std::vector<std::string> previousPaths;
    engine::Scene* scene = nullptr;
};

TEST_F(FeedbackWidgetsTest, ToastBoxWithIconAndTextOverTheScene)
{
    Toast::displayToast("保存成功", scene, 0);
    showFrame(scene);
    Toast* toast = Toast::current();
    ASSERT_NE(toast, nullptr);
    const float labelWidth = toast->getLabel()->getContentSize().width;
    EXPECT_GT(labelWidth, 40);
    // The 110 is 90 to the left of the text, for the icon and its margins, and 20 to the right.
    EXPECT_FLOAT_EQ(toast->getBackground()->getContentSize().width, labelWidth + 110);

    // The box is centred on the screen, 102 high; outside it the scene shows.
    const float left = 568 - (labelWidth + 110) / 2;
    // The box reaches from 320 - 51 = 269 to 371 in height. This point at 275 is just inside the
    // bottom edge, the next one at 380 just above the top, and the third just left of the box.
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(left + 5, 320 - 45), kToastBox, 8);
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(568, 320 + 60), kSceneColor, 8);
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(left - 5, 320), kSceneColor, 8);
    // The done icon at (22, 19) inside the box.
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(left + 42, 320 - 51 + 39), kDoneIcon, 8);
    // The text in its light colour somewhere on the label's line.
    const engine::Rect line(left + 90, 320 - 51 + 51 - 14, labelWidth, 28);
    // Glyph edges blend with the dark box, so the test counts pixels within a wide tolerance
    // instead of probing a single point.
    EXPECT_GT(harness.countPixelsNear(line, {253, 248, 226, 255}, 40), 20);
}

TEST_F(FeedbackWidgetsTest, SecondQuickToastReplacesTheFirstAndItsCallback)
{
    // The scene has to be running for the stepped frames to advance the toast's time.
    engine::Director::getInstance()->runWithScene(scene);
    std::vector<int> ran;
    Toast::displayToast("one", scene, 0, [&] { ran.push_back(1); });
    lumicot::test::stepFrames(60, 1.0f / 60); // one second
    Toast::displayToast("two", scene, 1, [&] { ran.push_back(2); });
    EXPECT_EQ(Toast::current()->getLabel()->getString(), "two");
    // The two children are the colour layer from SetUp and the second toast.
    EXPECT_EQ(scene->getChildrenCount(), 2u) << "one toast on screen";
    // The first toast would have ended 2 s after its start. Passing that moment shows that its end
    // does not take the second one away.
    lumicot::test::stepFrames(90, 1.0f / 60); // 2.5 s after the first, 1.5 s after the second
    EXPECT_NE(Toast::current()->getParent(), nullptr) << "the second stays 2 s from its own start";
    // Now 130 frames, about 2.17 s, have passed since the second toast began, just beyond its 2 s.
    lumicot::test::stepFrames(40, 1.0f / 60);
    // current() still returns the toast after it has left the screen, so whether one is showing is
    // read from its parent.
    EXPECT_EQ(Toast::current()->getParent(), nullptr);
    // The replaced toast's callback is dropped, not run early.
    EXPECT_EQ(ran, std::vector<int>{2});
}

TEST_F(FeedbackWidgetsTest, ToastCallbackMayShowTheNextToast)
{
    engine::Director::getInstance()->runWithScene(scene);
    int secondRan = 0;
    // The inner call stores a new callback while the outer one is still running. If dismissing
    // cleared the stored callback after the call instead of before it, the inner one would be lost
    // and secondRan would stay 0.
    Toast::displayToast("first", scene, 0, [&] { Toast::displayToast("second", scene, 0, [&] { ++secondRan; }); });
    Toast::dismiss();
    EXPECT_EQ(Toast::current()->getLabel()->getString(), "second");
    Toast::dismiss();
    EXPECT_EQ(secondRan, 1) << "the callback stored by the first callback survives it";
}

TEST_F(FeedbackWidgetsTest, NetworkErrorTexts)
{
    engine::Director::getInstance()->runWithScene(scene);
    // Codes 1 and 5 share a text, and so do 513, 527, 549 and 550, while 519 has its own although
    // it lies between them. 551, just past that group, and -1 get the general text.
    const std::pair<int, std::string> cases[] = {
        {1, "帐号或密码错误，请重新输入。"},  {5, "帐号或密码错误，请重新输入。"},
        {513, "连接失败，请检查网络状态后重试。"}, {527, "连接失败，请检查网络状态后重试。"},
        {549, "连接失败，请检查网络状态后重试。"}, {550, "连接失败，请检查网络状态后重试。"},
        {519, "检测不到网络，请连接网络后重试。"}, {551, "连接或处理失败，请重试。"},
        {-1, "连接或处理失败，请重试。"},
    };
    for (const auto& [code, text] : cases) {
        // The caller's message is passed for each code but must not appear: a nonzero code picks
        // its own text and returns 1.
        EXPECT_EQ(Toast::displayNexoNetworkError(code, scene, "登录失败"), 1);
        EXPECT_EQ(Toast::current()->getLabel()->getString(), text) << code;
    }
    // Removes the toast left by the last case, so that the parent check below can tell that code 0
    // showed nothing.
    Toast::dismiss();
    EXPECT_EQ(Toast::displayNexoNetworkError(0, scene, ""), 0);
    EXPECT_EQ(Toast::current()->getParent(), nullptr) << "code 0 without a message shows nothing";
    // The result stays 0 although a toast appears: it reports whether the code was an error, not
    // whether something was shown.
    EXPECT_EQ(Toast::displayNexoNetworkError(0, scene, "登录失败"), 0);
    EXPECT_EQ(Toast::current()->getLabel()->getString(), "登录失败");
}

TEST_F(FeedbackWidgetsTest, TwoButtonDialogOverTheScene)
{
    DialogLayer* dialog = DialogLayer::create();
    ASSERT_NE(dialog, nullptr);
    dialog->setContentText("确定删除吗");
    // show() takes no scene. The dialog goes into the director's notification node, which is drawn
    // over whatever scene is shown.
    dialog->show();
    showFrame(scene);
    // Dimmed scene: (40,120,200) under (10,5,0) at 204/255.
    const engine::Color4B dimmed{uint8_t(40 * 51 / 255 + 10 * 204 / 255), uint8_t(120 * 51 / 255 + 5 * 204 / 255),
                                 uint8_t(200 * 51 / 255), 255};
    // A fifth of the scene remains, 51/255, plus four fifths of the tint: (8 + 8, 24 + 4, 40)
    // gives (16, 28, 40).
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(100, 100), dimmed, 6);
    // Layout positions count from the panel's corner at (268, 140). The point (300, 120) lies
    // between the two buttons, above their tops at 105 and below the content area that starts at
    // 150.
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(268 + 300, 140 + 120), kPanelColor, 6);
    // The buttons are 180 wide around x 150 and 450, so they cover 60 to 240 and 360 to 540. Both
    // probes sit 10 inside an outer edge, clear of the title in the middle.
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(268 + 150 - 80, 140 + 70), kButtonColor, 6);
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(268 + 450 + 80, 140 + 70), kButtonColor, 6);
    // The content text in its brown.
    const engine::Rect content(268 + 50, 140 + 150, 500, 180);
    EXPECT_GT(harness.countPixelsNear(content, {112, 77, 40, 255}, 40), 30);
    EXPECT_EQ(dialog->getCancelButton()->getTitleText(), "取消");
    EXPECT_EQ(dialog->getDoneButton()->getTitleText(), "确定");
}

TEST_F(FeedbackWidgetsTest, OneButtonDialogCentresItsButtonAtTheBottom)
{
    // The first flag asks for the cancel button, the second for the done button.
    DialogLayer* dialog = DialogLayer::createDialog(false, true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getCancelButton(), nullptr);
    dialog->setCancelButtonText("ignored"); // no cancel button: nothing happens
    dialog->show();
    showFrame(scene);
    engine::ui::Button* done = dialog->getDoneButton();
    // Half the panel's width of 600. The layout put this button at 450, so the dialog has moved
    // it.
    EXPECT_FLOAT_EQ(done->getPosition().x, 300);
    // Taking off the anchor's share of the height gives the bottom edge, so the check holds
    // whatever anchor the button has.
    EXPECT_FLOAT_EQ(done->getPosition().y - done->getContentSize().height * done->getAnchorPoint().y, 40);
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(268 + 300, 140 + 40 + 35), kButtonColor, 6);
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(268 + 150, 140 + 70), kPanelColor, 6) << "cancel is hidden";
}

TEST_F(FeedbackWidgetsTest, DismissingAnOldDialogLeavesTheNewerOne)
{
    engine::Director::getInstance()->runWithScene(scene);
    // Held by a RefPtr because the newer dialog pushes it out of the notification node, and the
    // test still calls dismiss() on it afterwards.
    engine::RefPtr<DialogLayer> older = DialogLayer::create();
    int olderLeft = 0;
    older->setLeaveCallback([&] { ++olderLeft; });
    older->show();
    lumicot::test::stepFrames(1);
    DialogLayer* newer = DialogLayer::create();
    newer->show();
    lumicot::test::stepFrames(1);
    EXPECT_EQ(olderLeft, 1) << "replaced in the notification node, the older dialog has left";
    older->dismiss();
    // The older dialog is no longer in the node, so its dismiss must not clear what the newer one
    // now occupies.
    EXPECT_NE(engine::Director::getInstance()->getNotificationNode(), nullptr);
    EXPECT_EQ(newer->getParent(), engine::Director::getInstance()->getNotificationNode());
    newer->dismiss();
    EXPECT_EQ(engine::Director::getInstance()->getNotificationNode(), nullptr);
}

TEST_F(FeedbackWidgetsTest, MissingLayoutGivesNoDialog)
{
    // Replaces both paths from SetUp. With content/ left in, the packaged layout would be found
    // and a dialog created.
    engine::FileUtils::getInstance()->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/tests/"});
    // Callers have to expect null from createDialog when the layout cannot be loaded.
    EXPECT_EQ(DialogLayer::createDialog(true, true), nullptr);
}

TEST_F(FeedbackWidgetsTest, IndicatorFlags)
{
    IndicatorLayer* layer = IndicatorLayer::create();
    ActivityIndicator* indicator = layer->getIndicator();
    // Without the hide flag the indicator is visible even while it stands still.
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_FALSE(layer->isAnimating());
    layer->setHidenWhenStop(true);
    EXPECT_FALSE(indicator->isVisible()) << "hidden at once while stopped";
    layer->startAnimating();
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_TRUE(layer->isAnimating());
    layer->stopAnimating();
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_FALSE(layer->isAnimating());
}

TEST_F(FeedbackWidgetsTest, IndicatorLayerSwallowsTouches)
{
    engine::Director::getInstance()->runWithScene(scene);
    lumicot::test::stepFrames(1);
    int clicks = 0;
    engine::ui::Button* below = engine::ui::Button::create("ui/button.png");
    below->setPosition({568, 100});
    below->addClickEventListener([&](engine::Ref*) { ++clicks; });
    scene->addChild(below);
    // A first tap without the layer proves that the button can be reached; otherwise an unchanged
    // count later on would prove nothing.
    lumicot::test::tap({568, 100});
    ASSERT_EQ(clicks, 1);

    IndicatorLayer* layer = IndicatorLayer::create();
    // Order 10 puts the layer above the button. It was never started and has no hide flag, so a
    // visible layer takes touches even while idle.
    scene->addChild(layer, 10);
    lumicot::test::stepFrames(1);
    lumicot::test::tap({568, 100});
    EXPECT_EQ(clicks, 1) << "the layer takes the touch";
    layer->removeFromParent();
    // A frame runs after each change to the scene, before the next tap.
    lumicot::test::stepFrames(1);
    lumicot::test::tap({568, 100});
    EXPECT_EQ(clicks, 2);
}

// Hidden when stopped, the layer goes with its spinner and the screen under it takes touches
// again; while it spins it holds them.
TEST_F(FeedbackWidgetsTest, IndicatorLayerHiddenWhenStoppedLetsTouchesThroughWhileIdle)
{
    engine::Director::getInstance()->runWithScene(scene);
    lumicot::test::stepFrames(1);
    int clicks = 0;
    engine::ui::Button* below = engine::ui::Button::create("ui/button.png");
    below->setPosition({568, 100});
    below->addClickEventListener([&](engine::Ref*) { ++clicks; });
    scene->addChild(below);
    IndicatorLayer* layer = IndicatorLayer::create();
    // Set before the layer joins the scene, so the first step already finds it hidden without any
    // start or stop.
    layer->setHidenWhenStop(true);
    scene->addChild(layer, 10);
    struct Step {
        const char* state;
        std::function<void()> act;
        bool reachesBelow;
    };
    // The order matters, since each step acts on the state the previous one left. The second round
    // shows that hiding and showing can be repeated.
    const Step steps[] = {
        {"created stopped", [] {}, true},
        {"spinning", [&] { layer->startAnimating(); }, false},
        {"stopped again", [&] { layer->stopAnimating(); }, true},
        {"spinning once more", [&] { layer->startAnimating(); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.state);
        step.act();
        lumicot::test::stepFrames(1);
        // Clicks add up over the steps, so each step compares with the count just before its own
        // tap.
        const int before = clicks;
        lumicot::test::tap({568, 100});
        EXPECT_EQ(clicks - before, step.reachesBelow ? 1 : 0);
        // This looks at the layer itself, not just its spinner: a visible layer holds touches and
        // a hidden one lets them pass.
        EXPECT_EQ(layer->isVisible(), !step.reachesBelow);
    }
}

} // namespace

namespace {

// The same widgets with the game's own layout and pictures.
class PackagedWidgetsTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        previousPaths = engine::FileUtils::getInstance()->getSearchPaths();
        // Only the packaged content is searched here, so a picture or layout missing from it
        // cannot be covered by the small test ones.
        engine::FileUtils::getInstance()->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(kSceneColor, 1136, 640));
    }
    void TearDown() override
    {
        Toast::dismiss();
        engine::Director::getInstance()->setNotificationNode(nullptr);
        engine::FileUtils::getInstance()->setSearchPaths(previousPaths);
        engine::TextureCache::getInstance().removeAllTextures();
        RenderTest::TearDown();
    }
    // Saves the last drawn frame for viewing by eye, only when LUMICOT_TEST_SHOTS names a
    // directory. It has no part in the checks.
    void keep(const char* name)
    {
        if (const char* shots = std::getenv("LUMICOT_TEST_SHOTS"))
            harness.readBack().saveToFile(std::string(shots) + "/" + name + ".png");
    }
    std::vector<std::string> previousPaths;
    engine::Scene* scene = nullptr;
};

TEST_F(PackagedWidgetsTest, OneButtonDialogAtTheBottomCentreOfThePackagedPanel)
{
    DialogLayer* dialog = DialogLayer::createDialog(false, true);
    ASSERT_NE(dialog, nullptr);
    dialog->setContentText("检测到新版本，请更新后再进入游戏。");
    dialog->show();
    showFrame(scene);
    keep("dialog-one-button");
    engine::ui::Button* done = dialog->getDoneButton();
    ASSERT_NE(done, nullptr);
    const engine::Node* panel = done->getParent();
    // The bounding box is in the panel's coordinates, so it can be compared with the panel's width
    // and bottom edge without knowing where the panel stands.
    const engine::Rect box = done->getBoundingBox();
    EXPECT_NEAR(box.getMidX(), panel->getContentSize().width / 2, 0.5f);
    EXPECT_NEAR(box.getMinY(), 40, 0.5f);
    // The text sits inside its area, in the dialog's brown.
    const engine::Vec2 area = dialog->getContentLabel()->getParent()->convertToWorldSpace({0, 0});
    // The label's parent is the text area. Its corner is converted to world coordinates because
    // the pixel count below works on the screen, while the size is used as it is.
    const engine::Size areaSize = dialog->getContentLabel()->getParent()->getContentSize();
    EXPECT_LE(dialog->getContentLabel()->getContentSize().width, areaSize.width);
    EXPECT_GT(harness.countPixelsNear({area.x, area.y, areaSize.width, areaSize.height}, {112, 77, 40, 255}, 40), 30);
}

TEST_F(PackagedWidgetsTest, TwoButtonDialogAndToastWithThePackagedPictures)
{
    DialogLayer* dialog = DialogLayer::create();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->getCancelButton(), nullptr);
    ASSERT_NE(dialog->getDoneButton(), nullptr);
    dialog->show();
    showFrame(scene);
    keep("dialog-two-buttons");
    // Only the order is checked, cancel to the left of done, so the packaged layout may move its
    // buttons without breaking this.
    EXPECT_LT(dialog->getCancelButton()->getBoundingBox().getMidX(), dialog->getDoneButton()->getBoundingBox().getMidX());
    // The dialog dims the scene, so it has to go before the toast's surroundings are compared with
    // the plain scene colour.
    dialog->dismiss();

    Toast::displayToast("你的角色信息已经更新。", scene, 0);
    showFrame(scene);
    keep("toast-done");
    const float width = Toast::current()->getBackground()->getContentSize().width;
    const float left = 568 - width / 2;
    // The same margins as in the small toast test: the text starts 90 from the left edge and is
    // 110 narrower than the box.
    EXPECT_GT(harness.countPixelsNear({left + 90, 320 - 20, width - 110, 40}, {253, 248, 226, 255}, 40), 50);
    // The packaged box has no fixed colour to compare with, so the test asks only that the scene
    // no longer shows 10 inside the edge, and that it does 10 outside.
    EXPECT_FALSE(lumicot::test::near(harness.pixelAtDesign(left + 10, 320), kSceneColor, 10)) << "the dark box covers the scene";
    EXPECT_TRUE(lumicot::test::near(harness.pixelAtDesign(left - 10, 320), kSceneColor, 10));
}

} // namespace
