// The share panels: the room layer lent to the snapshot and given back, the preview from the
// snapshot file, and the send button's network check, post and failure.
#include "tests/game/account/HostedSceneFixture.h"
#include "tests/game/protocol/FakeHostServices.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDirectory.h"

#include "engine/base/MainThread.h"
#include "engine/platform/FileUtils.h"
#include "engine/label/Label.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/account/RoleShareScene.h"
#include "game/account/RoomShareScene.h"
#include "game/account/UploadH5Manager.h"
#include "game/app/Toast.h"
#include "game/dispatch/HostBridge.h"

namespace {

// Keeps posts and uploads in lists and reports no result itself. A test delivers the result
// through hostbridge::setUploadResult().
class SharingHost : public FakeHostServices {
public:
    void publishMood(const std::string& text, const std::string&, int width, int height, bool flag) override
    {
        // Folds the text, the flag and the size into one string, such as "text on 0x0", so a
        // single comparison covers the whole post.
        posts.push_back(text + (flag ? " on " : " off ") + std::to_string(width) + "x" + std::to_string(height));
    }
    void uploadUPS(const std::string& path) override { uploads.push_back(path); }
    bool isNetworkAvailable() override { return network; }
    std::vector<std::string> posts, uploads;
    bool network = true;
};

class SharePanelTest : public lumicot::test::HostedSceneTest<SharingHost> {
protected:
    // The upload manager is shared, so it is destroyed once the scene is gone and the next test
    // starts with a new one.
    void afterSceneReleased() override { UploadH5Manager::destroyInstance(); }
};

TEST_F(SharePanelTest, RoomLayerIsLentToTheSnapshotAndGivenBackAsItWas)
{
    // Scale, position and z-order all differ from a node's defaults, so a layer put back without
    // its old values would be noticed.
    engine::RefPtr<engine::LayerColor> room = engine::LayerColor::create({120, 80, 40, 255}, 2000, 1400);
    room->setScale(1.3f);
    room->setPosition({-50, -30});
    scene->addChild(room.get(), 7);
    engine::RefPtr<RoomShareScene> panel = RoomShareScene::create();
    ASSERT_TRUE(panel);
    // The checks that follow run before any frame is stepped, so the layer must be back in its
    // place when this call returns. Only the picture is still pending, which the spinner shows.
    panel->generateSnap(room.get());
    EXPECT_EQ(room->getParent(), scene.get());
    EXPECT_EQ(room->getLocalZOrder(), 7);
    EXPECT_FLOAT_EQ(room->getScale(), 1.3f);
    EXPECT_EQ(room->getPosition(), engine::Vec2(-50, -30));
    EXPECT_TRUE(panel->getSpinner()->isVisible());

    // The picture is finished by a frame and the main-thread queue together. Before both have run
    // there is no preview to check.
    lumicot::test::stepFrames(1);
    engine::drainMainThreadQueue();
    EXPECT_FALSE(panel->getSpinner()->isVisible());
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(dir / RoomShareScene::kPreviewFile));
    EXPECT_EQ(panel->getPreview()->getContentSize(), engine::Size(640, 481)) << "the preview shows the snapshot";
    EXPECT_EQ(host.uploads, (std::vector<std::string>{dir / UploadH5Manager::kRoomFile})) << "the web-page room picture";
}

TEST_F(SharePanelTest, SendChecksTheNetworkPostsOnReleaseAndAFailureEnablesItAgain)
{
    engine::RefPtr<RoomShareScene> panel = RoomShareScene::create();
    ASSERT_TRUE(panel);
    scene->addChild(panel.get());
    host.network = false;
    panel->sendButtonClicked(engine::ui::Widget::TouchEventType::ENDED);
    ASSERT_TRUE(Toast::current());
    EXPECT_EQ(Toast::current()->getLabel()->getString(), "当前网络不可用");
    EXPECT_TRUE(host.posts.empty());

    host.network = true;
    // A touch that has only begun must not post, or pressing and sliding off the button would
    // already share the picture.
    panel->sendButtonClicked(engine::ui::Widget::TouchEventType::BEGAN);
    EXPECT_TRUE(host.posts.empty()) << "only on release";
    panel->sendButtonClicked(engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(host.posts, (std::vector<std::string>{std::string(RoomShareScene::kText) + " on 0x0"}));
    EXPECT_FALSE(panel->getSendButton()->isEnabled());
    // The result is handled on the main thread, so the queue has to be drained before the button
    // and the toast change. Here -1 counts as failure and 0 as success.
    hostbridge::setUploadResult(-1);
    engine::drainMainThreadQueue();
    EXPECT_TRUE(panel->getSendButton()->isEnabled());
    EXPECT_EQ(Toast::current()->getLabel()->getString(), "分享失败，请重试");
    EXPECT_FALSE(panel->getSpinner()->isVisible());

    // A second attempt after the failure, which shows that the panel is not left in its sending
    // state.
    panel->sendButtonClicked(engine::ui::Widget::TouchEventType::ENDED);
    hostbridge::setUploadResult(0);
    engine::drainMainThreadQueue();
    EXPECT_EQ(Toast::current()->getLabel()->getString(), "分享成功");
}

TEST_F(SharePanelTest, OutfitPanelWithoutAPreviewMakesNoPicture)
{
    engine::RefPtr<RoleShareScene> panel = RoleShareScene::create();
    ASSERT_TRUE(panel);
    // Without a node to draw, no preview file is written and nothing is uploaded. The call must
    // cope with null and not read through it.
    panel->generateSnap(nullptr);
    lumicot::test::stepFrames(1);
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(dir / RoleShareScene::kPreviewFile));
    EXPECT_TRUE(host.uploads.empty());
}

} // namespace
