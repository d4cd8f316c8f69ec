// The home room scene with a recording request sender: guides, counters, knock, modes.
#include "game/scenes/MyRoomScene.h"

#include "engine/scene/TransitionScene.h"
#include "game/app/ScreenHooks.h"
#include "game/scenes/NoteScene.h"
#include "game/scenes/RoomLoadScene.h"

#include "engine/label/Label.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/EventNames.h"
#include "game/app/UserAccount.h"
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

// Runs the home room scene with no server behind it: requests are only recorded, and answers
// arrive as events the tests dispatch themselves. SetUp makes user 7 the room's owner as well as
// the logged-in user, so the room counts as the player's own; a test that wants a visit or visitor
// mode changes that before it calls run. After run, tests drive the room by taps, direct calls or
// events, and check its panels, open-panel count and recorded commands. Much of the state sits in
// singletons rather than in the scene, so it has to be prepared before the scene starts.
class MyRoomSceneTest : public roomtest::HomeOwnerTest {
protected:
    void SetUp() override
    {
        HomeOwnerTest::SetUp();
        FriendManager::getInstance()->setRoomOwnerID(7);
        DecorationManager::getInstance()->clearAllItemsFromRoom();
    }

    // createScene hands back a scene with the room somewhere among its children, so the room is
    // found by its type. The result is null when no child is a MyRoomScene, which is why callers
    // assert on it before use.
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

    // A tag the layout does not hold counts as not shown, so a false result covers a missing
    // widget and a hidden one alike.
    static bool shown(MyRoomScene* room, int tag)
    {
        engine::ui::Widget* widget = room->getLayout()->seekWidgetByTag(tag);
        return widget && widget->isVisible();
    }

    // Has to be called before run: a room that starts with these marks set shows no guide, which
    // leaves its buttons free for the test.
    static void skipGuides()
    {
        for (const char* key : {IndexZhuangbaiLayerIsPlayed, IndexZhuangbaiDecoLayerIsPlayed,
                                IndexZhuangbaiClosetLayerIsPlayed, IndexRoomRandomLayerIsPlayed,
                                IndexRoomCheckInLayerIsPlayed}) {
            engine::UserDefault::getInstance()->setBoolForKey(key, true);
        }
    }

    // A real tap on the middle of a heads-up button.
    static void press(MyRoomScene* room, int tag)
    {
        engine::ui::Widget* button = room->getLayout()->seekWidgetByTag(tag);
        // A fatal assertion leaves only this helper; the calling test carries on with the failure
        // recorded.
        ASSERT_NE(button, nullptr) << tag;
        const engine::Size size = button->getContentSize();
        lumicot::test::tap(button->convertToWorldSpace({size.width / 2, size.height / 2}));
        stepFrames(1);
    }

    // Looks at the room's direct children only and gathers them afresh on each call, so the result
    // reflects panels opened or closed since the last one. The pointers are not owning and should
    // not be kept past a panel's closing.
    template <typename Panel>
    static std::vector<Panel*> panelsOf(MyRoomScene* room)
    {
        std::vector<Panel*> found;
        for (engine::Node* child : room->getChildren()) {
            if (auto* panel = dynamic_cast<Panel*>(child)) found.push_back(panel);
        }
        return found;
    }

    void TearDown() override
    {
        // A hook can hold a lambda that refers to a test's local variables, which are gone by now,
        // so the hooks are reset before the rest of the teardown runs.
        resetScreenHooks();
        HomeOwnerTest::TearDown();
    }

};

TEST_F(MyRoomSceneTest, GuidesComeInTheirOrderAndEachTapMarksItPlayed)
{
    MyRoomScene* room = run();
    ASSERT_NE(room, nullptr);
    ASSERT_NE(room->getGuide(), nullptr);
    EXPECT_EQ(room->getGuide()->getKind(), IndexGuideLayer::IndexZhuangbaiLayer);
    EXPECT_FALSE(shown(room, MyRoomScene::kClosedMenuPanel));

    // The guide is fetched anew on every call, because a tap replaces it with the next one and a
    // pointer kept from before would be stale.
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
    // The button stays hidden while its own guide is up and appears once that guide has been
    // tapped, as the check after the second tap shows.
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

    // The rows sit on both sides of each limit: 0 hides the bubble, 1 is the first count shown, 99
    // the last written as a number and 100 the first to become "99+". The text is null for 0
    // because a hidden bubble's label is not checked.
    const struct {
        uint32_t notes;
        bool visible;
        const char* text;
    } rows[] = {{0, false, nullptr}, {1, true, "1"}, {99, true, "99"}, {100, true, "99+"}, {150, true, "99+"}};
    for (const auto& row : rows) {
        // The event carries only a successful result, not the number, so the counts must be in the
        // manager before it is dispatched.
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
    // Starting the room already sends requests for its counters, so the knocks are counted from
    // here and not from zero.
    const size_t before = sentCommands().size();
    room->knock();
    room->knock();
    EXPECT_EQ(sentCommands().size(), before + 1);
    EXPECT_EQ(room->getRandomVisitState(), 1);
    // A failed answer brings the buttons back for another try.
    ResponseInfo failed{-1, 549, 0};
    // This event takes the place of the server's answer. The failure moves the state from 1 back
    // to 0, so the third knock is a request of its own and the total goes from before + 1 to
    // before + 2.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_GET_HOT_USER, &failed);
    stepFrames(1);
    EXPECT_EQ(room->getRandomVisitState(), 0);
    EXPECT_TRUE(room->getLayout()->seekWidgetByTag(MyRoomScene::kKnockButton)->isEnabled());
    room->knock();
    EXPECT_EQ(sentCommands().size(), before + 2);
}

TEST_F(MyRoomSceneTest, VisitorModeSendsNoCounterRequestsAndHidesTheSocialPanels)
{
    // The mode must be set before run, since the counter requests would go out while the scene
    // starts. The owner is still user 7, so the guest card and hidden panels come from the mode
    // and not from a visit.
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
    // An owner other than user 7 is what makes this a visit. No guide is marked played here, so
    // the missing guide further down is due to the visit alone.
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

// The own card shows the account's display name without what would draw as a missing-glyph box.
TEST_F(MyRoomSceneTest, TheOwnCardShowsTheDisplayNameWithoutControlCharacters)
{
    struct Row {
        const char* displayName;
        const char* shown;
    };
    // Only the control characters go, not what surrounds them: the escape byte is dropped but the
    // printable "[1m" after it stays, and a line break or tab leaves no space behind. The lone
    // 0xff is not valid UTF-8 and is dropped too. Its literal is split in two because the "b" of
    // "byte" would otherwise be read as another hex digit.
    const Row rows[] = {
        {"小明", "小明"},
        {"Ann\x01ie\x7f", "Annie"},
        {"\x1b[1m小\xc2\x9f明", "[1m小明"}, // C0 and (UTF-8 encoded) C1 controls alike
        {"line\nbreak\tand tab", "linebreakand tab"},
        {"bad\xff" "byte", "badbyte"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.displayName);
        // The name is set before the room is built, so each row needs a scene of its own.
        UserAccount::getInstance()->setLoginExtra(row.displayName);
        MyRoomScene* room = run();
        ASSERT_NE(room, nullptr);
        ASSERT_NE(room->getUserLayer(), nullptr);
        EXPECT_FALSE(room->getUserLayer()->isGuest());
        EXPECT_EQ(room->getUserLayer()->getNameText()->getString(), row.shown);
    }
    // The account is a singleton that SetUp does not reset, so the last row's name is taken out
    // here.
    UserAccount::getInstance()->setLoginExtra("");
}

// The buttons that open a panel wait while one is open; a closing panel gives its place back
// once, however often it reports it.
TEST_F(MyRoomSceneTest, PanelsOpenOneAtATimeAndEachCloseCountsOnce)
{
    skipGuides();
    std::vector<std::function<void()>> closers;
    int checkIns = 0;
    // The hook counts how often a check-in panel is asked for and keeps the close callback, so the
    // test can report a close whenever it likes, even long after the panel has closed. A bare node
    // is enough for the panel itself.
    screenHooks().createCheckIn = [&](std::function<void()> onClose) -> engine::Node* {
        ++checkIns;
        closers.push_back(std::move(onClose));
        return engine::Node::create();
    };
    FriendManager::getInstance()->setRoomOwnerID(7);
    MyRoomScene* room = run();
    ASSERT_NE(room, nullptr);

    press(room, MyRoomScene::kFriendButton);
    ASSERT_EQ(panelsOf<FriendSceneLayer>(room).size(), 1u);
    EXPECT_EQ(room->getOpenPanelCount(), 1);
    for (int tag : {MyRoomScene::kMessageButton, MyRoomScene::kBoardButton, MyRoomScene::kCheckInButton,
                    MyRoomScene::kFriendButton}) {
        press(room, tag);
    }
    EXPECT_TRUE(panelsOf<MessageLayer>(room).empty());
    EXPECT_TRUE(panelsOf<NoteScene>(room).empty());
    EXPECT_EQ(panelsOf<FriendSceneLayer>(room).size(), 1u);
    EXPECT_EQ(checkIns, 0);
    panelsOf<FriendSceneLayer>(room).front()->dismissLayer();
    EXPECT_EQ(room->getOpenPanelCount(), 0);

    // Messages: the bubble goes and the server hears they were read.
    room->getMsgBubble()->setVisible(true);
    // Clearing the record first means that command 703 can only have come from this press and not
    // from the scene's start.
    sentCommands().clear();
    press(room, MyRoomScene::kMessageButton);
    ASSERT_EQ(panelsOf<MessageLayer>(room).size(), 1u);
    EXPECT_FALSE(room->getMsgBubble()->isVisible());
    EXPECT_NE(std::find(sentCommands().begin(), sentCommands().end(), 703), sentCommands().end());
    // Without this close the message panel would still hold the single place and the check-in
    // button would do nothing.
    panelsOf<MessageLayer>(room).front()->dismissLayer();

    press(room, MyRoomScene::kCheckInButton);
    ASSERT_EQ(checkIns, 1);
    EXPECT_EQ(room->getOpenPanelCount(), 1);
    closers[0]();
    closers[0]();
    EXPECT_EQ(room->getOpenPanelCount(), 0) << "a second report of the same close drops nothing more";
    press(room, MyRoomScene::kFriendButton);
    EXPECT_EQ(room->getOpenPanelCount(), 1);
    // The old check-in callback fires a third time while the friend list holds the place. A plain
    // decrement would take the count from 1 to 0 and let a second panel open over the list.
    closers[0]();
    EXPECT_EQ(room->getOpenPanelCount(), 1) << "the friend list is still open";
}

// The own guestbook marks its notes read; a note message opens it; a visit message goes
// through the room loading scene with the room and its owner to load.
TEST_F(MyRoomSceneTest, TheOwnBoardReadsItsNotesAndAVisitBackLoadsTheSendersRoom)
{
    skipGuides();
    MyRoomScene* room = run();
    ASSERT_NE(room, nullptr);
    RoleBoardManager::getInstance()->setBoardCounts(5, 9);
    room->updateBoardBubble();
    // The bubble has to be visible first, or finding it hidden after the board opens would prove
    // nothing.
    ASSERT_TRUE(room->getBoardBubble()->isVisible());

    room->onOpenRoleBoard();
    ASSERT_EQ(panelsOf<NoteScene>(room).size(), 1u);
    NoteScene* board = panelsOf<NoteScene>(room).front();
    EXPECT_EQ(board->getKind(), NoteScene::kOwnBoard);
    EXPECT_EQ(RoleBoardManager::getInstance()->getNewCount(), 0u);
    EXPECT_FALSE(room->getBoardBubble()->isVisible());
    EXPECT_EQ(room->getOpenPanelCount(), 1);
    engine::ui::Widget* back = board->getBoardLayout()->seekWidgetByTag(40);
    ASSERT_NE(back, nullptr);
    const engine::Size size = back->getContentSize();
    lumicot::test::tap(back->convertToWorldSpace({size.width / 2, size.height / 2}));
    stepFrames(1);
    // The tap must do two things: remove the board from the room and give its panel place back,
    // since a count left at 1 would block the other buttons.
    EXPECT_TRUE(panelsOf<NoteScene>(room).empty());
    EXPECT_EQ(room->getOpenPanelCount(), 0);

    room->onVisitBack(9);
    // Forty frames give the scene change time to run its course before the running scene is
    // examined.
    stepFrames(40);
    auto* loading = dynamic_cast<RoomLoadScene*>(engine::Director::getInstance()->getRunningScene());
    // The loading scene may be the running scene itself or a child of it, so both are tried. If no
    // child matches, the last failed cast leaves the pointer null and the assertion below reports
    // it.
    if (!loading) {
        for (engine::Node* child : engine::Director::getInstance()->getRunningScene()->getChildren()) {
            if ((loading = dynamic_cast<RoomLoadScene*>(child))) break;
        }
    }
    ASSERT_NE(loading, nullptr) << "the room loading scene replaced the home room";
    EXPECT_EQ(loading->getConfig().uid, 9);
    EXPECT_TRUE(loading->getConfig().loadRoom);
    EXPECT_TRUE(loading->getConfig().loadHost);
}

// Visiting: the write-note button opens the friend's board once, without counting as a panel.
TEST_F(MyRoomSceneTest, WriteNoteOpensOneFriendBoardThatDoesNotBlockThePanels)
{
    FriendManager::getInstance()->setRoomOwnerID(42);
    MyRoomScene* room = run();
    ASSERT_NE(room, nullptr);
    press(room, MyRoomScene::kWriteNoteButton);
    // The second press must find the first board and add no other. The panel count stays 0
    // throughout, so it cannot be what stops the second board.
    press(room, MyRoomScene::kWriteNoteButton);
    ASSERT_EQ(panelsOf<NoteScene>(room).size(), 1u);
    EXPECT_EQ(panelsOf<NoteScene>(room).front()->getKind(), NoteScene::kFriendBoard);
    EXPECT_EQ(room->getOpenPanelCount(), 0);
    EXPECT_FALSE(room->getBoardBubble()->isVisible());
}

} // namespace
