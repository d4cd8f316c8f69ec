// The login screen through the real desktop host against a development server started by the
// test: a demo account arrives in its furnished room, a player without a role is sent on.
#include "game/account/LoginScene.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/ui/TextField.h"
#include "game/account/SystemInfo.h"
#include "game/app/ScreenHooks.h"
#include "game/app/UserAccount.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/protocol/SocketProxy.h"
#include "game/room/DecorationManager.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/MyRoomScene.h"
#include "game/scenes/RoomLoadScene.h"
#include "game/scenes/UserLayer.h"
#include "game/scenes/RoomLoadingLayer.h"
#include "game/app/DialogLayer.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/LoadingBar.h"
#include "engine/label/Label.h"
#include "engine/ui/Text.h"
#include "host/desktop/DesktopHostServices.h"
#include "tests/game/account/LoginServerFixture.h"
#include "tests/support/EngineTest.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using lumicot::test::ServerProcess;
using testing_support::pumpUntil;

// Logs demo accounts in over a live development server and follows the player through loading into
// a room. Each test calls logIn and then play, which steps frames until a predicate on the running
// scene holds; layerOf picks the wanted game layer out of that scene's direct children. Layers are
// looked up afresh in the predicates because a scene change brings new ones, and a wait whose
// layer is then acted on also requires the transition to be over. The later tests freeze, or stop
// and restart, the server while a load is under way.
template <typename T>
T* layerOf(engine::Scene* scene)
{
    // With no scene running the answer is null, which the polling predicates read as "not there
    // yet".
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) return found;
    }
    return nullptr;
}

// Each test gets its own server from the base's SetUp, so freezing or stopping it touches no other
// test. RenderTest is the base because the tests read pixels back.
class LoginServerTest : public lumicot::test::LoginServerFixture<lumicot::test::RenderTest> {
protected:
    // Draws the screen now and keeps it as build/shots/NAME.png for a look.
    const engine::Image& shot(const std::string& name)
    {
        // The frame is drawn before the read, otherwise the picture would show an earlier state of
        // the scene.
        showFrame();
        const engine::Image& image = harness.readBack();
        // An existing folder is no error here, so the tests can take their shots in any order.
        std::filesystem::create_directories(std::string(LUMICOT_BINARY_DIR) + "/shots");
        image.saveToFile(std::string(LUMICOT_BINARY_DIR) + "/shots/" + name + ".png");
        return image;
    }

    // Steps frames while the host's thread answers, until `done` or ten seconds.
    static bool play(const std::function<bool()>& done)
    {
        // A frame is stepped before each check, so `done` sees the state that frame left. Callers
        // wrap the result in ASSERT_TRUE, since they go on to use what the predicate found.
        return pumpUntil([&] {
            lumicot::test::stepFrames(1);
            return done();
        }, std::chrono::seconds(20));
    }
};

TEST_F(LoginServerTest, DemoAccountLogsInAndArrivesInItsFurnishedRoom)
{
    shot("login_screen");
    logIn("10002");
    bool sawLoading = false;
    MyRoomScene* room = nullptr;
    ASSERT_TRUE(play([&] {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        // Latched over all the frames, because the loading layer is gone again by the time the
        // room ends the wait.
        sawLoading = sawLoading || layerOf<RoomLoadScene>(running) != nullptr;
        room = layerOf<MyRoomScene>(running);
        return room != nullptr && !engine::Director::getInstance()->isInTransition();
    })) << "the home room is reached";
    EXPECT_TRUE(sawLoading);
    CharacterManager* characters = CharacterManager::getInstance();
    // Rules out zero first: two ids that were both still unset would satisfy the equality on the
    // next line.
    EXPECT_GT(characters->getOwnUserId(), 0);
    EXPECT_EQ(FriendManager::getInstance()->getRoomOwnerID(), characters->getOwnUserId());
    EXPECT_TRUE(room->isMyRoom());
    EXPECT_FALSE(DecorationManager::getInstance()->getRoomItems().empty()) << "the demo room is furnished";
    ASSERT_NE(room->getPlayer(), nullptr) << "the own avatar stands in the room";
    EXPECT_EQ(room->tileOf(room->getPlayer()), engine::Vec2(MyRoomScene::kFirstTileX, MyRoomScene::kFirstTileY));
    ASSERT_NE(room->getUserLayer(), nullptr);
    EXPECT_FALSE(room->getUserLayer()->isGuest());
    EXPECT_EQ(room->getUserLayer()->getNameText()->getString(), "阿杰");

    lumicot::test::stepFrames(30);
    shot("home_room");
    // The avatar is drawn at its tile: its pixels differ from the same spot without it.
    const engine::Vec2 feet = room->getPlayer()->convertToWorldSpace({0, 0});
    // A box 60 wide centred on the feet, from 10 to 100 above them: feet at (300, 200) give x 270
    // to 330 and y 210 to 300.
    const engine::Rect body{feet.x - 30, feet.y + 10, 60, 90};
    // Every change of visibility needs its own showFrame, as the pixels are read from the frame
    // drawn last.
    room->getPlayer()->setVisible(false);
    showFrame();
    // Sampled while the avatar is hidden, so this is the colour of what lies behind its body; both
    // counts use it as their reference.
    const engine::Color4B under = harness.pixelAtDesign(feet.x, feet.y + 50);
    const int without = harness.countPixelsNear(body, under, 8);
    room->getPlayer()->setVisible(true);
    showFrame();
    const int with = harness.countPixelsNear(body, under, 8);
    // The avatar must take more than 500 matching pixels away, so a few changed ones do not pass
    // for a body: with 5000 before, at most 4499 may remain.
    EXPECT_LT(with + 500, without) << "the avatar covers the floor where it stands";
}

TEST_F(LoginServerTest, PlayerWithoutRoleIsSentToRoleCreation)
{
    std::vector<int64_t> asked;
    // Put in place before logIn, so it is there when the answer arrives. It notes the uid and
    // hands back an empty scene for the game to move on to.
    screenHooks().createRoleCreation = [&asked](int64_t uid, int64_t) -> engine::Scene* {
        asked.push_back(uid);
        return engine::Scene::create();
    };
    logIn("10006");
    // Waiting for an entry also makes the asked[0] below valid.
    ASSERT_TRUE(play([&] { return !asked.empty(); }));
    EXPECT_EQ(asked[0], CharacterManager::getInstance()->getOwnUserId());
    EXPECT_FALSE(CharacterManager::getInstance()->getHasRole());
}

// Declared ahead because the next test's failure message calls it before its definition.
RoomLoadScene* runningLoad();

TEST_F(LoginServerTest, FriendsRoomShowsItsOwnerAndTheVisitingPanels)
{
    logIn("10002");
    MyRoomScene* home = nullptr;
    ASSERT_TRUE(play([&] {
        home = layerOf<MyRoomScene>(engine::Director::getInstance()->getRunningScene());
        return home != nullptr && !engine::Director::getInstance()->isInTransition();
    }));
    const auto& friends = FriendManager::getInstance()->getFriends();
    ASSERT_FALSE(friends.empty()) << "the demo account has friends";
    // Copied out before the move, so the checks in the other room do not depend on the friend list
    // staying as it was.
    const int64_t friendId = friends.front()->getUid();
    home->enterRoom(friendId, false);
    MyRoomScene* visit = nullptr;
    ASSERT_TRUE(play([&] {
        visit = layerOf<MyRoomScene>(engine::Director::getInstance()->getRunningScene());
        // The isMyRoom test is what tells the two rooms apart: right after enterRoom the home room
        // can still be running, and it has the same layer type.
        return visit != nullptr && !visit->isMyRoom() && !engine::Director::getInstance()->isInTransition();
    })) << "the friend's room is reached"
        << (runningLoad() && runningLoad()->getDialog() ? " (a loading dialog is up)" : "");
    EXPECT_FALSE(visit->isMyRoom());
    EXPECT_EQ(FriendManager::getInstance()->getRoomOwnerID(), friendId);
    ASSERT_NE(visit->getOwner(), nullptr) << "the owner stands in the room";
    EXPECT_TRUE(visit->getLayout()->seekWidgetByTag(MyRoomScene::kVisitPanel)->isVisible());
    EXPECT_TRUE(visit->getLayout()->seekWidgetByTag(MyRoomScene::kMyRoomPanel)->isVisible());
    EXPECT_FALSE(visit->getLayout()->seekWidgetByTag(MyRoomScene::kHomePanel)->isVisible());
    ASSERT_NE(visit->getUserLayer(), nullptr);
    EXPECT_TRUE(visit->getUserLayer()->isGuest());
    // The expected name comes from the friend list, so the check holds for whichever friend is
    // first in it.
    EXPECT_EQ(visit->getUserLayer()->getNameText()->getString(), FriendManager::getInstance()->getFriendName(friendId));
    lumicot::test::stepFrames(30);
    shot("friend_room");
}

// Searches again at each call and gives null when the running scene holds no load layer, so
// callers test the result before using it.
RoomLoadScene* runningLoad()
{
    return layerOf<RoomLoadScene>(engine::Director::getInstance()->getRunningScene());
}

TEST_F(LoginServerTest, FrozenServerHoldsTheLoadWithTheBarOnScreen)
{
    logIn("10003");
    // Held past the role, so the bar has moved on.
    ASSERT_TRUE(play([] {
        // The null test comes first, as it guards the getStep call at the end.
        return runningLoad() != nullptr && !engine::Director::getInstance()->isInTransition() && runningLoad()->getStep() >= 3;
    }));
    server_->freeze();
    RoomLoadScene* load = runningLoad();
    // Answers already on their way when the server froze still land; then nothing moves.
    lumicot::test::stepFrames(60);
    // Taken only after the settling frames. If the load stood at 3 and one late answer moved it to
    // 4, then 4 is the value that must hold for the next sixty frames.
    const int step = load->getStep();
    lumicot::test::stepFrames(60);
    EXPECT_EQ(load->getStep(), step) << "the load waits for the frozen server";
    EXPECT_GE(step, 3);
    shot("room_loading");
    RoomLoadingLayer* layer = load->getLoadingLayer();
    EXPECT_LT(layer->getProgress(), 100);
    EXPECT_EQ(layer->getPercentLabel()->getString(), std::to_string(layer->getProgress()));
    // The bar never shows less than 5 while the label gives the true figure: progress 3 means
    // label "3" and bar 5, progress 40 means 40 in both.
    EXPECT_FLOAT_EQ(layer->getBar()->getPercent(), float(std::max(layer->getProgress(), 5)));
    // Nothing is pressed after the thaw; the load has to reach the room by itself.
    server_->thaw();
    ASSERT_TRUE(play([] {
        return layerOf<MyRoomScene>(engine::Director::getInstance()->getRunningScene()) != nullptr;
    })) << "the load goes on once the server does";
}

TEST_F(LoginServerTest, StoppedServerBringsRetryTheSixthFailureCancelAndARestartFinishes)
{
    logIn("10003");
    ASSERT_TRUE(play([] { return runningLoad() != nullptr && !engine::Director::getInstance()->isInTransition(); }));
    server_->stop();
    RoomLoadScene* load = runningLoad();
    // Taps the middle of the retry button, so a 100 by 40 button is hit at its local (50, 20). The
    // frames after the tap give the old dialog time to go, since the loop knows a new failure only
    // by getDialog being non-null.
    auto pressRetry = [&] {
        lumicot::test::stepFrames(60);
        engine::ui::Button* retry = load->getDialog()->getDoneButton();
        const engine::Size size = retry->getContentSize();
        lumicot::test::tap(retry->convertToWorldSpace({size.width / 2, size.height / 2}));
        lumicot::test::stepFrames(40);
    };
    // Failures 1 to 5 are answered with retry. The sixth leaves the loop unanswered, so its dialog
    // is still up for the press after the restart.
    for (int failure = 1; failure <= 6; ++failure) {
        ASSERT_TRUE(play([&] { return load->getDialog() != nullptr; })) << failure;
        const bool cancel = load->getDialog()->getCancelButton() != nullptr;
        // Checked in every round, so a cancel button that comes too early fails as well as one
        // missing at the sixth.
        EXPECT_EQ(cancel, failure == 6) << failure;
        if (failure == 6) {
            EXPECT_NE(load->getDialog()->getContentLabel()->getString().find("点击取消回到登录界面。"), std::string::npos);
            lumicot::test::stepFrames(60);
            shot("room_loading_retry_cancel");
            break;
        }
        pressRetry();
    }
    // The server has to be up before the press, or the retry would only run into another failure.
    ASSERT_TRUE(server_->start());
    pressRetry();
    ASSERT_TRUE(play([] {
        return layerOf<MyRoomScene>(engine::Director::getInstance()->getRunningScene()) != nullptr;
    })) << "retry after the restart finishes the load";
}

} // namespace
