// The gift-box screens and task results against a real development server through the desktop
// host: the seeded boxes in their row, a draw paid with points ending in the dialog the server
// chose, the won prize marked as owned, a purchase the points do not cover refused without a
// change, and a task result that pays once.
#include "tests/support/LoopbackServer.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TempDirectory.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/label/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/EventNames.h"
#include "game/app/Toast.h"
#include "game/app/UserAccount.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/PresentBoxLayer.h"
#include "game/scenes/PresentDetailScene.h"
#include "game/scenes/PresentItemLayer.h"
#include "game/scenes/PresentLayout.h"
#include "game/scenes/PresentScene.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/TaskManager.h"
#include "host/desktop/DesktopHostServices.h"
#include "tests/game/scenes/DesktopServicesOnServer.h"

#include <filesystem>

namespace {

using lumicot::test::stepFrames;
using testing_support::pumpUntil;

constexpr int64_t kAliceUid = 2;

engine::Vec2 centreOf(engine::Node* node)
{
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

// Starts a fresh server in its own temporary directory for each test, so seeded points and boxes
// are not changed by an earlier draw. Replies reach the tests as dispatcher events, which the
// fixture counts by name.
class ServerScreenTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        // The search paths belong to a shared singleton, so they are kept here and put back in
        // TearDown for the tests that follow.
        savedPaths_ = files->getSearchPaths();
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        files->setWritablePath(dir.path() + "/");
        // The catalogue is dropped and built again after the paths are set, so init works with
        // this test's content folder and not with a table left from before.
        ResTable::destroyInstance();
        ResTable::getInstance()->init();
        CharacterManager::destroyInstance();

        // winPercent() is virtual and is called from SetUp, not from a constructor, so a derived
        // fixture's override decides the odds the server starts with.
        server = std::make_unique<lumicot::test::ServerProcess>(
            dir / "server", std::vector<std::string>{"--lottery-win-percent", std::to_string(winPercent())});
        ASSERT_TRUE(server->start()) << "the development server did not start";
        services = lumicot::test::desktopServicesOn(*server, dir / "session.token");
        // The host gets a plain pointer while the fixture keeps ownership, so TearDown has to
        // clear it before services is reset.
        host::setServices(services.get());
        count(EVENT_GET_UID);
        count(EVENT_ROLE_LOAD);
        count(EVENT_BUY_LOTTERY);
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        // The event data is copied into a std::string, so the login result can be read after the
        // dispatch is over.
        listeners.push_back(dispatcher->addCustomEventListener(EVENT_USER_LOGIN, [this](engine::EventCustom* e) {
            logins.emplace_back(static_cast<const char*>(e->getUserData()));
        }));
    }
    void TearDown() override
    {
        Toast::dismiss();
        TaskManager::destroyInstance();
        FriendManager::destroyInstance();
        // The callbacks capture this fixture, so they are removed while it still exists; a later
        // event would otherwise call into a destroyed object.
        for (auto* listener : listeners) engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        lumicot::test::resetDirector();
        SocketProxy::getInstance()->registerCallback(nullptr);
        // The host lets go of the services first, because the next line destroys the object it
        // points to.
        host::setServices(nullptr);
        services.reset();
        CharacterManager::destroyInstance();
        ResTable::destroyInstance();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
        engine::TextureCache::getInstance().removeAllTextures();
        RenderTest::TearDown();
    }

    virtual int winPercent() const { return 50; }

    // Adds a listener that raises the counter of one event. Call it before the request whose
    // answer matters, since earlier events are not counted. The lambda keeps the bare pointer, so
    // the name must outlive the listener, as a literal does.
    void count(const char* event)
    {
        listeners.push_back(engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            event, [this, event](engine::EventCustom*) { ++events[event]; }));
    }

    // Waits for `event` to have come `n` times, the frames running meanwhile.
    bool waitFor(const char* event, int n)
    {
        // The count is a running total since count() was called, not since this wait began: the
        // second purchase in a test waits for 2. An event that has already come satisfies the wait
        // at once.
        return pumpUntil([&] {
            stepFrames(1);
            return events[event] >= n;
        });
    }

    // Logs in with the demo account, asks the server which uid belongs to it, then loads the role.
    // The order matters: the role request needs the uid, and the points read by the tests come
    // with the role.
    void signIn()
    {
        UserAccount::getInstance()->loginMivo("10001", lumicot::test::ServerProcess::kDemoPassword);
        ASSERT_TRUE(pumpUntil([&] { return !logins.empty(); }));
        ASSERT_EQ(logins[0], "SUCCESS");
        ASSERT_TRUE(SocketProxy::getInstance()->getUid("10001"));
        ASSERT_TRUE(waitFor(EVENT_GET_UID, 1));
        ASSERT_EQ(CharacterManager::getInstance()->getOwnUserId(), kAliceUid);
        reloadRole();
    }

    // The role reply carries the points the server holds.
    void reloadRole()
    {
        // The count is taken before the request goes out, so neither an older role reply nor a
        // fast new one can confuse the wait.
        const int before = events[EVENT_ROLE_LOAD];
        ASSERT_TRUE(SocketProxy::getInstance()->loadRole(kAliceUid));
        ASSERT_TRUE(waitFor(EVENT_ROLE_LOAD, before + 1));
    }

    // Finds the first direct child of the scene that has type T; it does not look deeper. A null
    // scene or no match gives nullptr, which the callers assert on.
    template <typename T>
    static T* layerOf(engine::Scene* scene)
    {
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        return nullptr;
    }

    // Saves what the harness last rendered, so callers run showFrame() first to have the current
    // state in the picture.
    void shot(const char* name)
    {
        const std::string out = LUMICOT_TEST_OUTPUT;
        std::filesystem::create_directories(out);
        harness.readBack().saveToFile(out + "/" + name);
    }

    // Declared before server, and members are destroyed in reverse order, so the directory
    // outlives the process that keeps its data in it.
    testing_support::TempDirectory dir;
    std::vector<std::string> savedPaths_;
    std::unique_ptr<lumicot::test::ServerProcess> server;
    std::unique_ptr<host::DesktopHostServices> services;
    std::vector<engine::EventListenerCustom*> listeners;
    std::vector<std::string> logins;
    std::map<std::string, int> events;
};

// Run with a server that always wins the draw (100) and one that never does (0).
class PresentServerTest : public ServerScreenTest, public ::testing::WithParamInterface<int> {
protected:
    // The parameter goes straight to the server as its win percentage. With 100 or 0 the outcome
    // of the draw is certain, so the test can demand one exact result.
    int winPercent() const override { return GetParam(); }
};

TEST_P(PresentServerTest, BoxesDrawAndRefusal)
{
    signIn();
    CharacterManager* characters = CharacterManager::getInstance();
    const int startPoints = characters->getPoints();
    ASSERT_EQ(startPoints, 200) << "the seeded points";

    // The gift-box screen asks for the boxes once its entry has finished.
    engine::Scene* boxesScene = PresentScene::createScene();
    PresentScene* present = layerOf<PresentScene>(boxesScene);
    ASSERT_NE(present, nullptr);
    // The screen is handed its points as text before it is shown; the label is expected to read
    // the same 200 further down.
    present->setMoney(std::to_string(startPoints));
    showFrame(boxesScene);
    engine::ui::ScrollView* row = present->getRow();
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(pumpUntil([&] {
        stepFrames(1);
        return row->getChildrenCount() == 3;
    })) << "the three seeded boxes";
    EXPECT_FALSE(present->getIndicator()->isAnimating());
    EXPECT_EQ(present->getPointsLabel()->getString(), "200");
    // The expected width is worked out from the label's measured width, so the check holds
    // whatever size the font gives the text.
    EXPECT_FLOAT_EQ(present->getPointsPanel()->getContentSize().width,
                    PresentLayout::pointsPanelSize(present->getPointsLabel()->getContentSize().width).width);

    // The placement is computed for the row's real width, so the test does not depend on the
    // screen size; the rules themselves have their own tests with fixed numbers.
    const PresentLayout::Row expected = PresentLayout::boxRow(3, row->getContentSize().width);
    std::vector<PresentBoxLayer*> cards;
    // A child of another type becomes a nullptr entry here and is caught by the assertion inside
    // the loop, which also says which index it was.
    for (engine::Node* child : row->getChildren()) cards.push_back(dynamic_cast<PresentBoxLayer*>(child));
    ASSERT_EQ(cards.size(), 3u);
    for (size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(cards[i], nullptr);
        // Tags count from 1000 and box IDs from 1, so the card at index 0 has tag 1000 and shows
        // box 1.
        EXPECT_EQ(cards[i]->getRoot()->getTag(), 1000 + static_cast<int>(i));
        EXPECT_EQ(cards[i]->getPosition(), expected.positions[i]);
        EXPECT_EQ(cards[i]->getLotteryItem().boxId, static_cast<int>(i) + 1);
        EXPECT_EQ(cards[i]->getPriceLabel()->getString(), std::to_string(cards[i]->getLotteryItem().price));
    }
    EXPECT_FLOAT_EQ(row->getInnerContainerSize().width, expected.innerWidth);
    // The pictures come from the server's web side; the price shows once a picture is in.
    EXPECT_TRUE(pumpUntil([&] {
        // Waits for the first two cards, the pair whose centres are used for the pixel comparison
        // below.
        stepFrames(1);
        return cards[0]->getPricePanel()->isVisible() && cards[1]->getPricePanel()->isVisible();
    })) << "the box pictures arrive";
    showFrame();
    shot("present-boxes.png");
    const engine::Vec2 firstCard = centreOf(cards[0]);
    // The point halfway between two card centres. Cards stand 376 points apart, so it is 188 from
    // either centre, and its colour has to differ from the picture's by more than the tolerance of
    // 8.
    const engine::Vec2 gap = (centreOf(cards[0]) + centreOf(cards[1])) * 0.5f;
    EXPECT_FALSE(lumicot::test::near(harness.pixelAtDesign(firstCard.x, firstCard.y),
                                     harness.pixelAtDesign(gap.x, gap.y), 8))
        << "a box picture is drawn where the first card stands";

    // The first box (100 points): its detail screen, two prizes in one column.
    lumicot::test::tap(firstCard);
    // The tap leads to a scene change that takes effect as frames run, so the running scene is
    // read after stepping.
    stepFrames(2);
    PresentDetailScene* detail = layerOf<PresentDetailScene>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(detail, nullptr) << "the detail screen is pushed";
    EXPECT_EQ(detail->getLotteryItem().boxId, 1);
    engine::ui::ScrollView* prizes = detail->getPrizeRow();
    ASSERT_NE(prizes, nullptr);
    ASSERT_EQ(prizes->getChildrenCount(), 2u);
    // Two prizes share one column: index 0 stands above at y 142 and index 1 below at y 0, as
    // prizeRows(2) gives.
    EXPECT_EQ(prizes->getChildren()[0]->getPosition(), engine::Vec2(0, 142));
    EXPECT_EQ(prizes->getChildren()[1]->getPosition(), engine::Vec2(0, 0));

    lumicot::test::tap(centreOf(detail->getBuyButton()));
    ASSERT_TRUE(waitFor(EVENT_BUY_LOTTERY, 1));
    stepFrames(1);
    const KessaHouse::S2C_BuyLottery reply = characters->getLastLotteryReply();
    ASSERT_EQ(reply.result, 0);
    // A result of 0 means the purchase went through; value tells whether it won. The server's
    // fixed odds make value 1 for parameter 100 and 0 for parameter 0.
    ASSERT_EQ(reply.value, GetParam() == 100 ? 1 : 0);
    EXPECT_TRUE(detail->getAnimationPanel()->isVisible()) << "the draw plays";
    // The outcome is already known from the reply, but the dialog must stay hidden until the draw
    // has played.
    EXPECT_FALSE(detail->getWinDialog()->isVisible());
    // 60 frames at 24 a second last 2.5 seconds; 70 steps leave ten frames to spare for the dialog
    // to open.
    stepFrames(70, 1.0f / 24); // the draw is 60 frames at 24 a second
    EXPECT_FALSE(detail->getAnimationPanel()->isVisible());
    EXPECT_EQ(detail->getWinDialog()->isVisible(), reply.value == 1);
    EXPECT_EQ(detail->getLoseDialog()->isVisible(), reply.value == 0);
    EXPECT_EQ(characters->getPoints(), startPoints - 100) << "the server took the price";
    EXPECT_EQ(detail->getPointsLabel()->getString(), std::to_string(startPoints - 100));
    if (reply.value == 1) {
        bool marked = false;
        // Looks for the card with the item ID the server sent. If no card matches, marked stays
        // false and the check below fails.
        for (engine::Node* child : prizes->getChildren()) {
            auto* card = static_cast<PresentItemLayer*>(child);
            if (card->getLotteryPrize().itemId == reply.prize.itemId) marked = card->isOwn();
        }
        EXPECT_TRUE(marked) << "the won prize's card shows the owned mark";
        // Another 30 frames, 1.25 seconds, let the prize picture grow to its full scale of 1.
        stepFrames(30, 1.0f / 24);
        ASSERT_NE(detail->getPrizePicture(), nullptr);
        EXPECT_FLOAT_EQ(detail->getPrizePicture()->getScale(), 1.0f) << "the prize popped in";
    }
    showFrame();
    shot(reply.value == 1 ? "present-draw-won.png" : "present-draw-lost.png");
    detail->stopAnimation();

    // The third box costs 500: the server refuses, the toast says why, nothing changes.
    engine::Director::getInstance()->popScene();
    // The box screen stayed on the scene stack under the detail screen, so after the pop the card
    // pointers collected earlier are still valid and the third can be tapped.
    stepFrames(2);
    lumicot::test::tap(centreOf(cards[2]));
    stepFrames(2);
    detail = layerOf<PresentDetailScene>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->getLotteryItem().boxId, 3);
    lumicot::test::tap(centreOf(detail->getBuyButton()));
    // Two, because the first draw has already been counted.
    ASSERT_TRUE(waitFor(EVENT_BUY_LOTTERY, 2));
    stepFrames(1);
    // 100 points are left after the first draw and the box costs 500, so the server answers 11,
    // the code for too few points, and no draw may start.
    EXPECT_EQ(characters->getLastLotteryReply().result, 11);
    ASSERT_NE(Toast::current(), nullptr);
    EXPECT_EQ(Toast::current()->getLabel()->getString(), "您的积分不够，快去好友家赚积分吧");
    EXPECT_FALSE(detail->getAnimationPanel()->isVisible());
    EXPECT_FALSE(detail->getWinDialog()->isVisible());
    EXPECT_FALSE(detail->getLoseDialog()->isVisible());
    showFrame();
    shot("present-not-enough.png");
    // Reloading replaces the client's own number with the server's balance, so the comparison
    // shows that the server kept the points too.
    reloadRole();
    EXPECT_EQ(characters->getPoints(), startPoints - 100) << "the refused purchase cost nothing";
}

// A task result in a friend's room pays once: the points shown are the server's balance, and
// the same result sent again is refused and pays nothing.
TEST_F(ServerScreenTest, ATaskResultPaysOnce)
{
    signIn();
    // Both counters are added before the first task request, so no answer can come uncounted.
    count(EVENT_TASK_LOAD);
    count(EVENT_TASK_REWARD);
    constexpr int64_t kFriend = 3;
    // Puts the player in the friend's room before its tasks are requested; the results below name
    // the same friend.
    FriendManager::getInstance()->setRoomOwnerID(kFriend);
    TaskManager* tasks = TaskManager::getInstance();
    ASSERT_TRUE(tasks->loadInroomTask());
    ASSERT_TRUE(waitFor(EVENT_TASK_LOAD, 1));
    ASSERT_TRUE(tasks->hasInroomTasksArrived());
    const std::vector<TaskModel*> offered = tasks->getTasks();
    ASSERT_FALSE(offered.empty()) << "the seeded room offers tasks of the script table";
    // The ID is copied out, so nothing has to read the task object after finishTask has run.
    const uint16_t task = offered.front()->taskId;

    CharacterManager* characters = CharacterManager::getInstance();
    const int before = characters->getPoints();
    ASSERT_TRUE(SocketProxy::getInstance()->sendTaskResult(kAliceUid, task, 0, kFriend, 1));
    // The new balance is read right after the event, so the reply must have updated the points by
    // then.
    ASSERT_TRUE(waitFor(EVENT_TASK_REWARD, 1));
    const int paid = characters->getPoints();
    EXPECT_GT(paid, before) << "the server paid the task";
    tasks->finishTask(task);

    // The same arguments as before. The refusal also raises the reward event, so the total to wait
    // for is 2.
    ASSERT_TRUE(SocketProxy::getInstance()->sendTaskResult(kAliceUid, task, 0, kFriend, 1));
    ASSERT_TRUE(waitFor(EVENT_TASK_REWARD, 2));
    EXPECT_EQ(characters->getPoints(), paid) << "a repeat pays nothing";
    reloadRole();
    EXPECT_EQ(characters->getPoints(), paid) << "and the server holds the same";
}

// The parameter picks the suffix: 100 runs as Won and 0 as Lost. Each instance has its own server
// and starts from the seeded 200 points.
INSTANTIATE_TEST_SUITE_P(Draws, PresentServerTest, ::testing::Values(100, 0),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "Won" : "Lost"; });

} // namespace
