// The home room scene with a recording request sender: guides, counters, knock, modes.
#include "game/scenes/MyRoomScene.h"

#include "engine/label/Label.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "game/app/EventNames.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/BubbleLayer.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/IndexGuideLayer.h"
#include "game/scenes/RoleBoardManager.h"
#include "game/scenes/UserLayer.h"
#include "game/app/SettingsKeys.h"
#include "engine/events/EventDispatcher.h"
#include "tests/game/scenes/HomeOwnerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using lumicot::test::stepFrames;

using roomtest::sentCommands;

class MyRoomSceneTest : public roomtest::HomeOwnerTest {
protected:
    void SetUp() override
    {
        HomeOwnerTest::SetUp();
        FriendManager::getInstance()->setRoomOwnerID(7);
        DecorationManager::getInstance()->clearAllItemsFromRoom();
    }

    MyRoomScene* run()
    {
        engine::Scene* scene = MyRoomScene::createScene();
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(2);
        for (engine::Node* child : scene->getChildren()) {
            if (auto* room = dynamic_cast<MyRoomScene*>(child)) return room;
        }
        return nullptr;
    }

    static bool shown(MyRoomScene* room, int tag)
    {
        engine::ui::Widget* widget = room->getLayout()->seekWidgetByTag(tag);
        return widget && widget->isVisible();
    }

};

TEST_F(MyRoomSceneTest, GuidesComeInTheirOrderAndEachTapMarksItPlayed)
{
    MyRoomScene* room = run();
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->getGuide(), nullptr);
    EXPECT_EQ(room->getGuide()->getKind(), IndexGuideLayer::IndexZhuangbaiLayer);
    EXPECT_FALSE(shown(room, MyRoomScene::kClosedMenuPanel));

    auto tapGuide = [&] {
        engine::ui::Widget* hit = room->getGuide()->getHitWidget();
        const engine::Size size = hit->getContentSize();
        lumicot::test::tap(hit->convertToWorldSpace({size.width / 2, size.height / 2}));
        stepFrames(1);
    };
    tapGuide();
    EXPECT_TRUE(IndexGuideLayer::isPlayed(IndexGuideLayer::IndexZhuangbaiLayer));
    ASSERT_NE(room->getGuide(), nullptr) << "the first guide leads to the next";
    EXPECT_EQ(room->getGuide()->getKind(), IndexGuideLayer::IndexZhuangbaiDecoLayer);
    EXPECT_TRUE(shown(room, MyRoomScene::kOpenMenuPanel)) << "the menu opens for the decoration guide";
    EXPECT_FALSE(shown(room, MyRoomScene::kDecorateButton));
    tapGuide();
    EXPECT_TRUE(IndexGuideLayer::isPlayed(IndexGuideLayer::IndexZhuangbaiDecoLayer));
    EXPECT_TRUE(shown(room, MyRoomScene::kDecorateButton));
    EXPECT_EQ(room->getGuide(), nullptr) << "the editor would open; the next guide waits for the next visit";
}

TEST_F(MyRoomSceneTest, CountersAskTheServerAndTheBoardBubbleCapsAt99)
{
    for (const char* key : {IndexZhuangbaiLayerIsPlayed, IndexZhuangbaiDecoLayerIsPlayed, IndexZhuangbaiClosetLayerIsPlayed,
                            IndexRoomRandomLayerIsPlayed, IndexRoomCheckInLayerIsPlayed}) {
        engine::UserDefault::getInstance()->setBoolForKey(key, true);
    }
    MyRoomScene* room = run();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->getGuide(), nullptr);
    EXPECT_FALSE(sentCommands().empty()) << "the new-message and new-note counts are asked for";
    EXPECT_FALSE(room->getBoardBubble()->isVisible());

    const struct {
        uint32_t notes;
        bool visible;
        const char* text;
    } rows[] = {{0, false, nullptr}, {1, true, "1"}, {99, true, "99"}, {100, true, "99+"}, {150, true, "99+"}};
    for (const auto& row : rows) {
        RoleBoardManager::getInstance()->setBoardCounts(row.notes, row.notes);
        ResponseInfo ok{0, 0, 0};
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_NEW_BOARD_NUM, &ok);
        stepFrames(1);
        EXPECT_EQ(room->getBoardBubble()->isVisible(), row.visible) << row.notes;
        if (row.text) {
            EXPECT_EQ(room->getBoardBubble()->getLabel()->getString(), row.text);
        }
    }
}

TEST_F(MyRoomSceneTest, KnockTwiceQuicklySendsOneRequest)
{
    for (const char* key : {IndexZhuangbaiLayerIsPlayed, IndexZhuangbaiDecoLayerIsPlayed, IndexZhuangbaiClosetLayerIsPlayed,
                            IndexRoomRandomLayerIsPlayed, IndexRoomCheckInLayerIsPlayed}) {
        engine::UserDefault::getInstance()->setBoolForKey(key, true);
    }
    MyRoomScene* room = run();
    ASSERT_NE(room, nullptr);
    const size_t before = sentCommands().size();
    room->knock();
    room->knock();
    EXPECT_EQ(sentCommands().size(), before + 1);
    EXPECT_EQ(room->getRandomVisitState(), 1);
    // A failed answer brings the buttons back for another try.
    ResponseInfo failed{-1, 549, 0};
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_GET_HOT_USER, &failed);
    stepFrames(1);
    EXPECT_EQ(room->getRandomVisitState(), 0);
    EXPECT_TRUE(room->getLayout()->seekWidgetByTag(MyRoomScene::kKnockButton)->isEnabled());
    room->knock();
    EXPECT_EQ(sentCommands().size(), before + 2);
}

TEST_F(MyRoomSceneTest, VisitorModeSendsNoCounterRequestsAndHidesTheSocialPanels)
{
    CharacterManager::getInstance()->setVisitorMode(true);
    MyRoomScene* room = run();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(sentCommands().empty());
    EXPECT_FALSE(shown(room, MyRoomScene::kHomePanel));
    EXPECT_FALSE(shown(room, MyRoomScene::kSocialPanel));
    EXPECT_EQ(room->getGuide(), nullptr);
    ASSERT_NE(room->getUserLayer(), nullptr);
    EXPECT_TRUE(room->getUserLayer()->isGuest());
}

TEST_F(MyRoomSceneTest, VisitingShowsTheVisitPanelsAndAGuestCard)
{
    FriendManager::getInstance()->setRoomOwnerID(42);
    MyRoomScene* room = run();
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(shown(room, MyRoomScene::kHomePanel));
    EXPECT_FALSE(shown(room, MyRoomScene::kClosedMenuPanel));
    EXPECT_TRUE(shown(room, MyRoomScene::kMyRoomPanel));
    EXPECT_TRUE(shown(room, MyRoomScene::kVisitPanel));
    EXPECT_EQ(room->getGuide(), nullptr) << "guides belong to the own room";
    ASSERT_NE(room->getUserLayer(), nullptr);
    EXPECT_TRUE(room->getUserLayer()->isGuest());
}

} // namespace
