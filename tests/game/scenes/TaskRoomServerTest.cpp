// Tasks in a visited room against a real development server through the desktop host, drawn
// headless and driven by real taps: the bubbles over the matching furniture and over the owner,
// a "one" script walked, timed and paid once, a second bubble ignored while a script runs, the
// "all" scripts taking their bubbles away; and the points pop-up opening the gift boxes.
#include "tests/support/LoopbackServer.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/app/EventNames.h"
#include "game/app/Toast.h"
#include "game/app/UserAccount.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterAI.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/protocol/SocketProxy.h"
#include "game/room/DecorationSprite.h"
#include "game/scenes/ActionBubble.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/IndexGuideLayer.h"
#include "game/scenes/MyRoomScene.h"
#include "game/scenes/PresentScene.h"
#include "game/scenes/RoomLoadScene.h"
#include "game/scenes/TaskManager.h"
#include "game/scenes/UserLayer.h"
#include "host/desktop/DesktopHostServices.h"
#include "tests/game/scenes/DesktopServicesOnServer.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace {

using lumicot::test::stepFrames;
using testing_support::pumpUntil;

constexpr int64_t kAliceUid = 2;
constexpr int64_t kDiningRoom = 6; // the seeded suit with four of task 7's chairs
constexpr int kChair = 100220004;

template <typename T>
T* layerOf(engine::Scene* scene)
{
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

// Where a bubble is drawn, in design points.
engine::Rect screenBox(ActionBubble* bubble)
{
    return bubble->getParent()->getNodeToWorldTransform().applyToRect(bubble->getBoundingBox());
}

engine::Vec2 centreOf(ActionBubble* bubble)
{
    const engine::Rect box = screenBox(bubble);
    return {box.getMidX(), box.getMidY()};
}

class TaskRoomServerTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        savedPaths_ = files->getSearchPaths();
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        files->setWritablePath(dir.path() + "/");
        engine::UserDefault::destroyInstance();
        ResTable::destroyInstance();
        ResTable::getInstance()->init();
        CharacterManager::destroyInstance();
        FriendManager::destroyInstance();
        TaskManager::destroyInstance();
        server = std::make_unique<lumicot::test::ServerProcess>(dir / "server");
        ASSERT_TRUE(server->start()) << "the development server did not start";
        services = lumicot::test::desktopServicesOn(*server, dir / "session.token");
        host::setServices(services.get());
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        for (const char* event : {EVENT_GET_UID, EVENT_TASK_REWARD, EVENT_TASK_LOAD, EVENT_ROLE_LOAD}) {
            listeners.push_back(dispatcher->addCustomEventListener(event, [this, event](engine::EventCustom*) {
                ++events[event];
            }));
        }
        listeners.push_back(dispatcher->addCustomEventListener(EVENT_USER_LOGIN, [this](engine::EventCustom* e) {
            logins.emplace_back(static_cast<const char*>(e->getUserData()));
        }));
    }
    void TearDown() override
    {
        Toast::dismiss();
        for (auto* listener : listeners) engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        lumicot::test::resetDirector();
        TaskManager::destroyInstance();
        FriendManager::destroyInstance();
        SocketProxy::getInstance()->registerCallback(nullptr);
        host::setServices(nullptr);
        services.reset();
        CharacterManager::destroyInstance();
        ResTable::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
        engine::TextureCache::getInstance().removeAllTextures();
        RenderTest::TearDown();
    }

    // Frames run (at 1/60 s each) while the host's thread answers, until `done`. Given up only
    // once `seconds` of game time have been played and as long has passed on the clock: a walk or
    // a timed step is measured in frames, a server reply in real time, and a loaded machine
    // slows the frames down without making either wait any shorter.
    static bool play(const std::function<bool()>& done, int seconds = 20)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (int frame = 1;; ++frame) {
            engine::drainMainThreadQueue();
            stepFrames(1);
            if (done())
                return true;
            if (frame >= seconds * 60 && std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Signs Alice in and walks into `room` through the loading screen, as a visit does.
    MyRoomScene* visit(int64_t room)
    {
        UserAccount::getInstance()->loginMivo("10001", lumicot::test::ServerProcess::kDemoPassword);
        EXPECT_TRUE(pumpUntil([&] { return !logins.empty(); }));
        EXPECT_TRUE(SocketProxy::getInstance()->getUid("10001"));
        EXPECT_TRUE(play([&] { return events[EVENT_GET_UID] >= 1; }));
        EXPECT_EQ(CharacterManager::getInstance()->getOwnUserId(), kAliceUid);
        RoomLoadConfig config(room);
        config.loadRole = true;
        config.loadFriends = true;
        config.loadHost = room != kAliceUid;
        FriendManager::getInstance()->setRoomOwnerID(room);
        // A returning player: the first-use guides were seen (the login screen marks them so).
        for (int kind = IndexGuideLayer::IndexZhuangbaiLayer; kind <= IndexGuideLayer::IndexDecoAddLayer; ++kind)
            IndexGuideLayer::setPlayed(IndexGuideLayer::Kind(kind));
        showFrame(RoomLoadScene::createScene(config));
        return arrived();
    }

    // The home room once it has come in and placed its bubbles.
    MyRoomScene* arrived()
    {
        MyRoomScene* home = nullptr;
        EXPECT_TRUE(play([&] {
            home = layerOf<MyRoomScene>(engine::Director::getInstance()->getRunningScene());
            return home && !engine::Director::getInstance()->isInTransition() && TaskManager::getInstance()->hasInroomTasksArrived() &&
                   !home->getTaskBubbles().empty();
        })) << "the room is reached and its bubbles placed";
        stepFrames(2);
        return home;
    }

    std::map<uint16_t, std::vector<ActionBubble*>> bubblesByTask(MyRoomScene* home)
    {
        std::map<uint16_t, std::vector<ActionBubble*>> byTask;
        for (const auto& spot : home->getTaskBubbles()) byTask[spot.bubble->getTaskId()].push_back(spot.bubble.get());
        return byTask;
    }

    void shot(const char* name)
    {
        const std::string out = LUMICOT_TEST_OUTPUT;
        std::filesystem::create_directories(out);
        harness.readBack().saveToFile(out + "/" + name);
    }

    // Pixels of each bubble's box that change when the bubbles are hidden: the bubble is drawn there.
    std::vector<int> drawnPixels(MyRoomScene* home)
    {
        std::vector<engine::Rect> boxes;
        for (const auto& spot : home->getTaskBubbles()) boxes.push_back(screenBox(spot.bubble.get()));
        showFrame();
        engine::RefPtr<engine::Image> with = engine::Image::create();
        with->initWithRawData(harness.readBack().getData(), 1136, 640);
        for (const auto& spot : home->getTaskBubbles()) spot.bubble->setVisible(false);
        showFrame();
        std::vector<int> changed;
        for (const engine::Rect& box : boxes) {
            int n = 0;
            for (float x = box.getMinX() + 4; x < box.getMaxX() - 4; x += 4) {
                for (float y = box.getMinY() + 4; y < box.getMaxY() - 4; y += 4) {
                    if (x < 0 || y < 0 || x >= 1136 || y >= 640) continue;
                    const uint8_t* was = with->getData() + 4 * ((639 - int(y)) * 1136 + int(x));
                    if (!lumicot::test::near(harness.pixelAtDesign(x, y), {was[0], was[1], was[2], was[3]}, 12)) ++n;
                }
            }
            changed.push_back(n);
        }
        for (const auto& spot : home->getTaskBubbles()) spot.bubble->setVisible(true);
        showFrame();
        return changed;
    }

    testing_support::TempDirectory dir;
    std::vector<std::string> savedPaths_;
    std::unique_ptr<lumicot::test::ServerProcess> server;
    std::unique_ptr<host::DesktopHostServices> services;
    std::vector<engine::EventListenerCustom*> listeners;
    std::vector<std::string> logins;
    std::map<std::string, int> events;
};

TEST_F(TaskRoomServerTest, VisitedRoomShowsBubblesOverItsFurnitureAndItsOwner)
{
    MyRoomScene* home = visit(kDiningRoom);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->getOwner(), nullptr);
    EXPECT_EQ(TaskManager::getInstance()->getInroomTasks(), (std::vector<uint16_t>{1, 2, 4, 5, 7}));

    auto byTask = bubblesByTask(home);
    // Task 1 on the owner, above the head.
    ASSERT_EQ(byTask[1].size(), 1u);
    EXPECT_EQ(byTask[1][0]->getParent(), home->getOwner());
    EXPECT_EQ(byTask[1][0]->getAttachType(), ActionBubble::kOnAvatar);
    EXPECT_EQ(home->getOwner()->getKessaBubble(), nullptr) << "a bubble on the owner stands for the note";
    // Task 7 ("all" on one decoration): each of the four chairs.
    IsometricScene* room = home->getIsometricScene();
    std::set<DecorationSprite*> chairs;
    for (DecorationSprite* sprite : room->getObjectSprites())
        if (sprite->getDecorationId() == kChair) chairs.insert(sprite);
    ASSERT_EQ(chairs.size(), 4u);
    std::set<DecorationSprite*> carrying;
    std::map<uint16_t, int> onSprites;
    for (const auto& spot : home->getTaskBubbles()) {
        if (!spot.sprite) continue;
        ++onSprites[spot.bubble->getTaskId()];
        EXPECT_EQ(spot.bubble->getAttachType(), ActionBubble::kOnFurniture);
        EXPECT_EQ(spot.bubble->getAttachPosition(),
                  spot.sprite->getPosition() + engine::Vec2(spot.sprite->getContentSize().width / 2, 0));
        if (spot.bubble->getTaskId() == 7) carrying.insert(spot.sprite.get());
    }
    EXPECT_EQ(carrying, chairs);
    // "one" tasks on the sprites whose bubble is theirs: a single bubble each.
    EXPECT_EQ(onSprites[2], 1);
    EXPECT_EQ(onSprites[4], 1);
    // Task 5 ("all" on a category): every cabinet.
    int cabinets = 0;
    for (DecorationSprite* sprite : room->getObjectSprites()) cabinets += sprite->getCategoryID() == 24;
    EXPECT_GT(cabinets, 0);
    EXPECT_EQ(onSprites[5], cabinets);

    showFrame();
    shot("task-room-bubbles.png");
    int onScreen = 0;
    const std::vector<int> changed = drawnPixels(home);
    for (size_t i = 0; i < changed.size(); ++i) {
        const engine::Rect box = screenBox(home->getTaskBubbles()[i].bubble.get());
        const bool inside = box.getMinX() >= 0 && box.getMaxX() <= 1136 && box.getMinY() >= 0 && box.getMaxY() <= 640;
        if (!inside) continue;
        ++onScreen;
        EXPECT_GT(changed[i], 20) << "bubble " << i << " of task " << home->getTaskBubbles()[i].bubble->getTaskId()
                                  << " is drawn at " << box.origin.x << "," << box.origin.y;
    }
    EXPECT_GT(onScreen, 3) << "most bubbles stand inside the first view";
}

TEST_F(TaskRoomServerTest, OneScriptWalksTimesAndPaysOnceAndHoldsOtherTaps)
{
    MyRoomScene* home = visit(kDiningRoom);
    ASSERT_NE(home, nullptr);
    Character* player = home->getPlayer();
    Character* owner = home->getOwner();
    ASSERT_TRUE(player && owner);
    CharacterManager* characters = CharacterManager::getInstance();
    const int before = characters->getPoints();
    auto* points = dynamic_cast<engine::ui::Text*>(home->getLayout()->seekWidgetByTag(MyRoomScene::kPointsText));
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->getString(), std::to_string(before));

    auto byTask = bubblesByTask(home);
    ASSERT_EQ(byTask[1].size(), 1u);
    ASSERT_FALSE(byTask[7].empty());
    ActionBubble* hug = byTask[1][0];
    engine::RefPtr<ActionBubble> chairBubble = byTask[7][0];
    lumicot::test::tap(centreOf(hug));
    stepFrames(1);
    ASSERT_TRUE(home->isTaskScriptRunning()) << "the tap on the owner's bubble starts its script";
    EXPECT_FALSE(CharacterAI::getInstance()->isAIRunning()) << "the owner stops for the hug";

    // A second bubble while the script runs does nothing.
    lumicot::test::tap(centreOf(chairBubble.get()));
    stepFrames(1);
    EXPECT_EQ(bubblesByTask(home)[7].size(), byTask[7].size());
    ASSERT_TRUE(home->isTaskScriptRunning());

    // The player walks beside the owner (160 points to one side), then the timed step holds
    // the floor: a tap there is ignored.
    ASSERT_TRUE(play([&] { return home->isInTimedTaskStep(); }, 30)) << "the walk ends in the timed step";
    EXPECT_NEAR(std::abs(player->getPositionX() - owner->getPositionX()), 160, 40);
    EXPECT_EQ(player->getMotionState(), "laugh");
    const engine::Vec2 standing = player->getPosition();
    lumicot::test::tap({900, 150});
    stepFrames(30);
    EXPECT_EQ(player->getPosition(), standing) << "a floor tap during a timed step does nothing";
    EXPECT_TRUE(home->isTaskScriptRunning());

    // The script ends with the reward over the player, the result paid once by the server.
    ASSERT_TRUE(play([&] { return player->getReward() != nullptr; }, 10));
    EXPECT_FALSE(home->isTaskScriptRunning());
    EXPECT_TRUE(bubblesByTask(home)[1].empty()) << "the finished task's bubble is gone";
    ASSERT_TRUE(play([&] { return events[EVENT_TASK_REWARD] >= 1; }));
    stepFrames(2);
    EXPECT_EQ(characters->getPoints(), before + 10);
    EXPECT_EQ(points->getString(), std::to_string(before + 10)) << "the points shown are the server's";
    EXPECT_TRUE(CharacterAI::getInstance()->isAIRunning()) << "the owner goes back to idling";
    showFrame();
    shot("task-room-reward.png");
    ASSERT_TRUE(play([&] { return player->getReward() == nullptr; }, 10)) << "the reward plays to its end";

    // Sent again, the server refuses and pays nothing; the role it holds shows the same points.
    ASSERT_TRUE(SocketProxy::getInstance()->sendTaskResult(kAliceUid, 1, 0, kDiningRoom, 1));
    ASSERT_TRUE(play([&] { return events[EVENT_TASK_REWARD] >= 2; }));
    EXPECT_EQ(characters->getPoints(), before + 10);
    ASSERT_TRUE(SocketProxy::getInstance()->loadRole(kAliceUid));
    ASSERT_TRUE(play([&] { return events[EVENT_ROLE_LOAD] >= 2; }));
    EXPECT_EQ(characters->getPoints(), before + 10);
    // And the room no longer offers it today.
    const int loads = events[EVENT_TASK_LOAD];
    ASSERT_TRUE(TaskManager::getInstance()->loadInroomTask());
    ASSERT_TRUE(play([&] { return events[EVENT_TASK_LOAD] > loads; }));
    EXPECT_EQ(TaskManager::getInstance()->getInroomTasks(), (std::vector<uint16_t>{2, 4, 5, 7}));
}

TEST_F(TaskRoomServerTest, AllScriptsTakeTheirBubblesTaskSevenOnlyTheTappedOne)
{
    MyRoomScene* home = visit(kDiningRoom);
    ASSERT_NE(home, nullptr);
    CharacterManager* characters = CharacterManager::getInstance();
    const int before = characters->getPoints();

    struct Case {
        int64_t room;
        uint16_t task;
        size_t bubbles; // of the task in that room
        size_t left;    // after the tap
        bool liesDown;  // the "sleep" step puts the avatar onto the bed
        bool onSprite;  // tapped on the furniture rather than on its bubble
    };
    // Task 7 on the dining suit's four chairs; task 5 on the four cabinets of user 4's room;
    // task 6 on the bed of the player's own room.
    for (const Case& c : {Case{kDiningRoom, 7, 4, 3, false, false}, Case{4, 5, 4, 0, false, false},
                         Case{kAliceUid, 6, 1, 0, true, true}}) {
        SCOPED_TRACE(c.task);
        if (FriendManager::getInstance()->getRoomOwnerID() != c.room) {
            home->enterRoom(c.room, false);
            // Through the loading screen (the next room may well reuse the last one's memory).
            ASSERT_TRUE(play([&] { return layerOf<RoomLoadScene>(engine::Director::getInstance()->getRunningScene()); }));
            home = arrived();
            ASSERT_NE(home, nullptr);
        }
        auto byTask = bubblesByTask(home);
        ASSERT_EQ(byTask[c.task].size(), c.bubbles);
        // A point inside the view on this task's bubbles and on no other task's, tapped for
        // real: the topmost of the task's bubbles there takes it.
        std::optional<engine::Vec2> point;
        // Or a point of the furniture carrying the bubble, clear of every bubble: the room
        // runs the bubble's script for a tap on its furniture too.
        for (const auto& spot : home->getTaskBubbles()) {
            if (!c.onSprite || spot.bubble->getTaskId() != c.task || !spot.sprite) continue;
            const engine::Rect box = spot.sprite->getParent()->getNodeToWorldTransform().applyToRect(spot.sprite->getBoundingBox());
            for (float x = box.getMinX() + 4; x < box.getMaxX() - 4 && !point; x += 4) {
                for (float y = box.getMinY() + 4; y < box.getMaxY() - 4 && !point; y += 4) {
                    bool covered = home->getIsometricScene()->getSpriteAt({x, y}, false) != spot.sprite.get();
                    for (const auto& other : home->getTaskBubbles())
                        covered = covered || screenBox(other.bubble.get()).containsPoint({x, y});
                    if (!covered) point = engine::Vec2(x, y);
                }
            }
        }
        for (ActionBubble* bubble : c.onSprite ? std::vector<ActionBubble*>{} : byTask[c.task]) {
            const engine::Rect box = screenBox(bubble);
            for (float x = box.getMinX() + 8; x < box.getMaxX() - 8 && !point; x += 6) {
                for (float y = box.getMinY() + 8; y < box.getMaxY() - 8 && !point; y += 6) {
                    bool other = x < 40 || x > 1096 || y < 40 || y > 600;
                    for (const auto& spot : home->getTaskBubbles())
                        other = other || (spot.bubble->getTaskId() != c.task && screenBox(spot.bubble.get()).containsPoint({x, y}));
                    if (!other) point = engine::Vec2(x, y);
                }
            }
        }
        ASSERT_TRUE(point.has_value()) << "a bubble of the task in view";
        std::vector<engine::RefPtr<ActionBubble>> shown(byTask[c.task].begin(), byTask[c.task].end());
        lumicot::test::tap(*point);
        stepFrames(2);
        EXPECT_TRUE(home->isTaskScriptRunning());
        const auto after = bubblesByTask(home)[c.task];
        EXPECT_EQ(after.size(), c.left);
        int gone = 0;
        for (const auto& bubble : shown) {
            const bool left = std::count(after.begin(), after.end(), bubble.get()) != 0;
            EXPECT_EQ(bubble->getParent() != nullptr, left) << "a bubble taken away leaves the screen";
            gone += !left;
        }
        EXPECT_EQ(size_t(gone), c.bubbles - c.left);
        ASSERT_TRUE(play([&] { return home->isInTimedTaskStep(); }, 30)) << "the walk ends in the timed step";
        Character* player = home->getPlayer();
        EXPECT_EQ(player->getParent() != home->getIsometricScene()->getObjectsLayer(), c.liesDown);
        if (c.liesDown) {
            EXPECT_EQ(player->getMotionState(), "sleep");
            stepFrames(20);
            showFrame();
            shot("task-room-sleep.png");
        }
        ASSERT_TRUE(play([&] { return !home->isTaskScriptRunning(); }, 30)) << "the script runs to its end";
        EXPECT_EQ(home->getPlayer()->getParent(), home->getIsometricScene()->getObjectsLayer())
            << "back in the room, not on the furniture";
    }
    // "all" scripts send no result: nothing paid.
    stepFrames(30);
    EXPECT_EQ(events[EVENT_TASK_REWARD], 0);
    EXPECT_EQ(characters->getPoints(), before);
}

TEST_F(TaskRoomServerTest, PointsPopUpOpensTheGiftBoxes)
{
    MyRoomScene* home = visit(kAliceUid);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->getUserLayer(), nullptr);
    engine::ui::Widget* pointsBar = home->getUserLayer()->seekWidgetByTag(84);
    ASSERT_NE(pointsBar, nullptr);
    const engine::Size size = pointsBar->getContentSize();
    lumicot::test::tap(pointsBar->convertToWorldSpace({size.width / 2, size.height / 2}));
    stepFrames(2);
    UserLayerPop* pop = nullptr;
    for (engine::Node* child : home->getChildren())
        if ((pop = dynamic_cast<UserLayerPop*>(child))) break;
    ASSERT_NE(pop, nullptr) << "the points pop-up opens";
    engine::ui::Widget* giftButton = pop->seekWidgetByTag(96);
    ASSERT_NE(giftButton, nullptr);
    const engine::Size buttonSize = giftButton->getContentSize();
    lumicot::test::tap(giftButton->convertToWorldSpace({buttonSize.width / 2, buttonSize.height / 2}));
    stepFrames(2);
    PresentScene* boxes = layerOf<PresentScene>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(boxes, nullptr) << "the gift-box screen is pushed";
    EXPECT_EQ(boxes->getPointsLabel()->getString(), std::to_string(CharacterManager::getInstance()->getPoints()));
    ASSERT_TRUE(play([&] { return boxes->getRow()->getChildrenCount() == 3; })) << "the seeded boxes";
    bool popLeft = true;
    for (engine::Node* child : home->getChildren()) popLeft = popLeft && !dynamic_cast<UserLayerPop*>(child);
    EXPECT_TRUE(popLeft) << "the pop-up closes";
    // Back in the room, the bubbles are still there and the tasks are not asked for again.
    const int loads = events[EVENT_TASK_LOAD];
    const size_t bubbles = home->getTaskBubbles().size();
    engine::Director::getInstance()->popScene();
    stepFrames(30);
    EXPECT_EQ(layerOf<MyRoomScene>(engine::Director::getInstance()->getRunningScene()), home);
    EXPECT_EQ(home->getTaskBubbles().size(), bubbles);
    EXPECT_EQ(events[EVENT_TASK_LOAD], loads);
}

} // namespace
