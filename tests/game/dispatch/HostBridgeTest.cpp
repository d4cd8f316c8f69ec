// The host bridge's entry points: the reply header rules, the channel name, the payloads of the
// result events, the login state they fill and the way out to the host.
#include "tests/game/dispatch/DispatchTestSupport.h"
#include "tests/game/protocol/FakeHostServices.h"
#include "tests/support/EngineTest.h"

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "game/account/SystemInfo.h"
#include "game/app/EventNames.h"
#include "game/app/LaunchHooks.h"
#include "game/app/UserAccount.h"
#include "game/dispatch/HostBridge.h"
#include "game/protocol/SocketProxy.h"
#include "game/protocol/messages/KessaHouseRecords.h"
#include "game/scenes/FriendManager.h"

#include <utility>

using namespace dispatch_test;
using namespace KessaHouse;

namespace {

// Calls the bridge functions as the host would and checks the events, singletons and outgoing
// requests that result. Frames go in through `setReceiveData()`, results through the other entry
// points, and listeners on the engine's dispatcher catch what comes out. The account, friend list,
// system info, socket callback and log sink are global, so `SetUp()` and `TearDown()` put them
// back around each test. `host_` stands in for the host and keeps what was sent to it.
class HostBridgeTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        host::setServices(&host_);
        // The sink holds `this`, so it must be taken out again before the fixture is destroyed.
        engine::setLogSink([this](const std::string& line) { logged += line + "\n"; });
        FriendManager::destroyInstance();
        UserAccount::getInstance()->reset();
    }
    void TearDown() override
    {
        // A callback set by one test would stay in the singleton and let the next test send. The
        // base class is torn down last, after the state that was set up on top of it.
        SocketProxy::getInstance()->registerCallback(nullptr);
        engine::setLogSink(nullptr);
        host::setServices(nullptr);
        SystemInfo::destroyInstance();
        UserAccount::getInstance()->reset();
        EngineTest::TearDown();
    }

    // A friend-list frame with one friend, its header words as given.
    static std::vector<uint8_t> friendFrame(uint32_t lengthWord, size_t keep = SIZE_MAX)
    {
        S2C_LoadFriendList reply;
        reply.friends.push_back({{}, 3, "ann", 1, "", 10003});
        std::vector<uint8_t> frame = replyFrame(reply);
        // Overwrites the length word that `frameOf()` wrote, high byte first, and leaves the body
        // alone. The frame can thus claim a length that does not match its size.
        for (int i = 0; i < 4; ++i) frame[i] = static_cast<uint8_t>(lengthWord >> (24 - 8 * i));
        if (keep < frame.size()) frame.resize(keep);
        return frame;
    }

    FakeHostServices host_;
    std::string logged;
};

TEST_F(HostBridgeTest, ReplyHeaderRules)
{
    // The length word takes four bytes whatever its value, so a frame built with 0 is enough to
    // measure the real size.
    const size_t whole = friendFrame(0).size();
    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
        // With an unusable length the event is still raised, but the handler gets no body. For a
        // word of 3, taking off the 12 header bytes in unsigned 32-bit arithmetic gives
        // 4294967287, far above the limit of 12288. The next case is just one byte over that
        // limit.
        int expectedResult; // -1: the handler saw an empty body
    } cases[] = {
        {"exact length word", friendFrame(static_cast<uint32_t>(whole)), 0},
        {"length word 8", friendFrame(8), -1},
        {"length word below 12 wraps", friendFrame(3), -1},
        {"length word above 12 + 12288", friendFrame(12 + 12289), -1},
        {"length word longer than what arrived", friendFrame(static_cast<uint32_t>(whole + 5)), -1},
        {"header only", frameOf(2500, {}), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the count below starts at zero and belongs to this frame
        // alone.
        EventRecorder events({EVENT_FRIEND_LOAD});
        hostbridge::setReceiveData("lc.network.util", c.frame.data(), c.frame.size());
        ASSERT_EQ(events.seen.size(), 1u);
        EXPECT_EQ(events.seen[0].info.result, c.expectedResult);
        EXPECT_EQ(events.seen[0].info.errorCode, 0);
    }
}

TEST_F(HostBridgeTest, ShortFramesAndOtherChannelsAreIgnored)
{
    EventRecorder events({EVENT_FRIEND_LOAD});
    const std::vector<uint8_t> frame = friendFrame(static_cast<uint32_t>(friendFrame(0).size()));
    hostbridge::setReceiveData("lc.network.other", frame.data(), frame.size());
    EXPECT_TRUE(events.seen.empty());
    // Data for another channel is dropped without a log line, while the short frame below is
    // dropped with one.
    EXPECT_TRUE(logged.empty());

    // One byte less than the 12-byte header. The frame itself is valid, so only the size passed in
    // can cause the refusal.
    hostbridge::setReceiveData("lc.network.util", frame.data(), 11);
    EXPECT_TRUE(events.seen.empty());
    EXPECT_NE(logged.find("11 bytes"), std::string::npos) << logged;
    EXPECT_TRUE(FriendManager::getInstance()->getFriends().empty());
}

TEST_F(HostBridgeTest, UploadResultStatusTexts)
{
    // Only 0 means success here and two codes have a text of their own. Any other tested value,
    // the positive 7 included, becomes FAILURE.
    const std::pair<int, std::string> cases[] = {
        {0, "SUCCESS"}, {-5000, "EVENT_KESSA_NOT_OPEN"}, {-211, "EVENT_KESSA_SENSITIVE"}, {-1, "FAILURE"}, {7, "FAILURE"}};
    for (const auto& [code, status] : cases) {
        std::string seen;
        auto* listener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            EVENT_KESSA_SEND_PHOTO, [&](engine::EventCustom* e) { seen = static_cast<const char*>(e->getUserData()); });
        hostbridge::setUploadResult(code);
        // The callback refers to `seen`, which ends with this pass of the loop. Left in place, it
        // would be called on the next pass with a dangling reference.
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        EXPECT_EQ(seen, status) << code;
    }
}

TEST_F(HostBridgeTest, UpsResultPairLivesOnlyDuringTheDispatch)
{
    std::vector<std::pair<std::string, std::string>> copies;
    const void* address = nullptr;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        EVENT_KESSA_SEND_UPS, [&](engine::EventCustom* e) {
            const auto* pair = static_cast<const std::pair<std::string, std::string>*>(e->getUserData());
            address = pair;
            // The pair is copied inside the callback because it is gone once the dispatch is over.
            // Its address is kept only to compare with null and is never read through.
            copies.push_back(*pair);
        });
    hostbridge::setUpsResult(1, "http://pictures/a");
    // Here 1 is success and 0 is failure, the other way round from `setUploadResult()`. On failure
    // the address passed in is dropped and the pair's first string is empty.
    hostbridge::setUpsResult(0, "http://pictures/ignored");
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0], std::make_pair(std::string("http://pictures/a"), std::string("SUCCESS")));
    EXPECT_EQ(copies[1], std::make_pair(std::string(), std::string("FAILURE")));
    EXPECT_NE(address, nullptr);
}

TEST_F(HostBridgeTest, ResultEventsCarryTheirValues)
{
    std::vector<std::string> feedback;
    // A value that no call below sends, so a listener that never ran cannot pass for one that did.
    intptr_t fastLogin = 12345;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addCustomEventListener(EVENT_KESSA_SEND_FEEDBACK, [&](engine::EventCustom* e) {
        feedback.emplace_back(static_cast<const char*>(e->getUserData()));
    });
    dispatcher->addCustomEventListener(EVENT_KESSA_FAST_LOGIN, [&](engine::EventCustom* e) {
        // The pointer is the number itself and not the address of one, so it is converted back and
        // must not be dereferenced.
        fastLogin = reinterpret_cast<intptr_t>(e->getUserData());
    });
    hostbridge::setFeedBackResult(1);
    hostbridge::setFeedBackResult(0);
    EXPECT_EQ(feedback, (std::vector<std::string>{"SUCCESS", "FAILURE"}));
    hostbridge::setFastLoginResult(0, 0, -1);
    EXPECT_EQ(fastLogin, -1);
    hostbridge::setFastLoginResult(0, 0, 1);
    EXPECT_EQ(fastLogin, 1);
}

TEST_F(HostBridgeTest, LoginEventFillsTheAccount)
{
    std::vector<std::string> statuses;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        EVENT_USER_LOGIN, [&](engine::EventCustom* e) { statuses.emplace_back(static_cast<const char*>(e->getUserData())); });
    // The last argument is the login code: 0 becomes SUCCESS and allows auto login. The third is
    // stored as the visit target.
    hostbridge::notifyLoginEvent(10001, "Ann", 0, 0);
    UserAccount* account = UserAccount::getInstance();
    EXPECT_EQ(account->getAccountNumber(), 10001);
    EXPECT_EQ(account->getLoginExtra(), "Ann");
    EXPECT_EQ(account->getVisitTarget(), 0);
    EXPECT_TRUE(account->couldAutoLogin());
    EXPECT_EQ(account->takeLastLoginStatus(), std::optional<std::string>("SUCCESS"));
    // Taking the status also clears it, so a second call finds nothing until the next login event.
    EXPECT_FALSE(account->takeLastLoginStatus().has_value());

    // A code other than 0 is passed on as its decimal text and turns auto login off. The visit
    // target is stored all the same.
    hostbridge::notifyLoginEvent(10002, "", 7, 1005);
    EXPECT_FALSE(account->couldAutoLogin());
    EXPECT_EQ(account->getVisitTarget(), 7);
    EXPECT_EQ(account->takeLastLoginStatus(), std::optional<std::string>("1005"));
    EXPECT_EQ(statuses, (std::vector<std::string>{"SUCCESS", "1005"}));
}

TEST_F(HostBridgeTest, HasTailAndVerificationPicture)
{
    UserAccount::getInstance()->setHasTail(true);
    EXPECT_TRUE(hostbridge::hasTail());
    UserAccount::getInstance()->setHasTail(false);
    EXPECT_FALSE(hostbridge::hasTail());

    std::string path;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        EVENT_VERIFY_CODE, [&](engine::EventCustom* e) { path = static_cast<const char*>(e->getUserData()); });
    // The event carries the second argument, the path of the picture. The first does not reach the
    // listener.
    hostbridge::setVerity("unused", "/data/verify.png");
    EXPECT_EQ(path, "/data/verify.png");
}

TEST_F(HostBridgeTest, SocketCallbackSendsThroughTheHost)
{
    // The proxy is a singleton, so the callback is cleared explicitly to show that `loadRole()`
    // returns false without one.
    SocketProxy::getInstance()->registerCallback(nullptr);
    EXPECT_FALSE(SocketProxy::getInstance()->loadRole(5));
    hostbridge::setNativeSocketCallback();
    EXPECT_TRUE(SocketProxy::getInstance()->loadRole(5));
    hostbridge::nativeDataReport({{"k", "v"}});
    // Two entries for three calls: the first `loadRole()` sent nothing. The order is that of the
    // calls, command 101 for the role and then 4 for the data report.
    ASSERT_EQ(host_.sent.size(), 2u);
    EXPECT_EQ(host_.sent[0].commandName, "lc.network.util");
    EXPECT_EQ(host_.sent[0].command, 101);
    EXPECT_EQ(host_.sent[1].command, 4);
}

TEST_F(HostBridgeTest, UpdateAndNoticeTextsAreStoredCleanAndCut)
{
    int updates = 0;
    int notices = 0;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addCustomEventListener(EVENT_GET_UPDATE_INFO, [&](engine::EventCustom* e) {
        // The event only announces that something is new. Listeners have to read the texts from
        // SystemInfo, so these must be stored there.
        EXPECT_EQ(e->getUserData(), nullptr);
        ++updates;
    });
    dispatcher->addCustomEventListener(EVENT_GET_NOTICE_INFO, [&](engine::EventCustom*) { ++notices; });

    std::string longText;
    for (int i = 0; i < 600; ++i) longText += "新";
    // The bytes FF and FE cannot occur in UTF-8 and are removed, which leaves "ok text". The long
    // text has 600 characters, or 1800 bytes, and is cut by characters to 500, or 1500 bytes, so
    // no character is split.
    hostbridge::setCheckUpdateResult(3, "ok\xff\xfe text", "http://update", longText);
    SystemInfo* info = SystemInfo::getInstance();
    EXPECT_EQ(info->getUpdateCode(), 3);
    EXPECT_EQ(info->getUpdateText(), "ok text");
    EXPECT_EQ(info->getUpdateUrl(), "http://update");
    EXPECT_EQ(info->getStatusText().size(), 500u * 3) << "500 characters of three bytes each";

    hostbridge::setAnnouceResult(2, "news");
    EXPECT_TRUE(info->getNoticeFlag());
    EXPECT_EQ(info->getNoticeText(), "news");
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(notices, 1);
}

TEST_F(HostBridgeTest, NativeLogoutForgetsTheOwnUserIdOnTheMainThread)
{
    int resets = 0;
    // The hook refers to the local counter, so it has to be reset before the test returns.
    launchHooks().resetOwnUserId = [&] { ++resets; };
    hostbridge::nativeLogout();
    EXPECT_EQ(resets, 0) << "the logout waits for the main-thread queue";
    // Runs the queued work at once on this thread. The count goes from 0 to 1 only here, which
    // shows that the logout was queued and not run directly.
    engine::drainMainThreadQueue();
    EXPECT_EQ(resets, 1);
    resetLaunchHooks();
}

} // namespace
