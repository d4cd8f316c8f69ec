// The version checks with a fixed clock: the dialogs of update codes 1, 2 and 3, the once-a-day
// rules for the announcement and the code-3 offer, the stored times that count as never shown,
// and the shared dialog-showing flag.
#include "tests/game/protocol/FakeHostServices.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDirectory.h"

#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "game/account/AccountLaunch.h"
#include "game/account/KessaSchema.h"
#include "game/account/SystemInfo.h"
#include "game/app/DialogLayer.h"
#include "game/app/EventNames.h"
#include "game/app/LaunchHooks.h"
#include "game/app/SettingsKeys.h"

#include <cmath>
#include <fstream>

namespace {

// The fixed time in seconds that the clock returns. It is a whole number that a double holds
// exactly, so stored times can be compared with it by equality.
constexpr double kNow = 1798095600;

// A minimal dialog layout with just the tagged parts a dialog needs. The box is centred on the
// 1136 x 640 screen: (1136 - 600) / 2 = 268 and (640 - 360) / 2 = 140.
constexpr const char* kDialogLayout = R"({
  "format": "lumicot-layout", "version": 1,
  "root": {"kind": "Layout", "size": [1136, 640], "children": [
    {"kind": "Layout", "tag": 4, "position": [268, 140], "size": [600, 360], "children": [
       {"kind": "Layout", "tag": 7, "position": [50, 150], "size": [500, 180]},
       {"kind": "Button", "tag": 5, "position": [150, 70], "size": [180, 70]},
       {"kind": "Button", "tag": 6, "position": [450, 70], "size": [180, 70]}]}]}
})";

// Counts the two kinds of request separately, so a test can tell an update check from an
// announcement check. The answers are supplied by the tests.
class CheckingHost : public FakeHostServices {
public:
    void checkUpdateInfo() override { ++updateChecks; }
    void checkAnnouceInfo() override { ++noticeChecks; }
    void openUrl(const std::string& url) override { opened.push_back(url); }
    bool openKessa() override { return kessaOpens; }
    int updateChecks = 0;
    int noticeChecks = 0;
    bool kessaOpens = false;
    std::vector<std::string> opened;
};

class SystemInfoTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Written into the temporary directory, which comes first in the search paths, so this
        // file is found before any layout of the same name under content/.
        std::ofstream(dir / "DialogUI_1.json") << kDialogLayout;
        files = engine::FileUtils::getInstance();
        savedPaths = files->getSearchPaths();
        files->setSearchPaths({dir.path(), std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        files->setWritablePath(dir.path());
        engine::UserDefault::destroyInstance();
        host::setServices(&host_);
        SystemInfo::destroyInstance();
        // Set on the new instance, after the old one was destroyed. Destroying SystemInfo again
        // during a test would lose the fixed clock.
        info()->setClock([] { return kNow; });
        launchHooks().createLoginScene = [this]() -> engine::Scene* {
            ++loginScenes;
            return engine::Scene::create();
        };
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        lumicot::test::stepFrames(1);
    }
    void TearDown() override
    {
        // A dialog still showing reports to SystemInfo when it leaves, so the node is cleared
        // before that instance is destroyed.
        engine::Director::getInstance()->setNotificationNode(nullptr);
        SystemInfo::destroyInstance();
        resetLaunchHooks();
        host::setServices(nullptr);
        files->setSearchPaths(savedPaths);
        engine::UserDefault::destroyInstance();
        EngineTest::TearDown();
    }
    static SystemInfo* info() { return SystemInfo::getInstance(); }
    // Looks on the director's notification node, which is separate from the running scene, and
    // takes its first child. The result is null when there is no node, no child, or a child of
    // another type.
    static DialogLayer* shownDialog()
    {
        engine::Node* holder = engine::Director::getInstance()->getNotificationNode();
        if (!holder || holder->getChildren().empty()) return nullptr;
        return dynamic_cast<DialogLayer*>(holder->getChildren().front());
    }
    // The automatic check as the launch runs it, answered by the host with `code`.
    void automaticCheck(int code)
    {
        // This call starts the wait. An answer posted without it would be ignored, as
        // OnlyAWaitingCheckReacts shows.
        info()->updateAppVersionInfo();
        info()->setUpdateInfo(code, "有新版本", "http://update", "status");
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_GET_UPDATE_INFO);
        engine::drainMainThreadQueue();
    }
    static void store(const char* key, double when) { engine::UserDefault::getInstance()->setDoubleForKey(key, when); }

    testing_support::TempDirectory dir;
    engine::FileUtils* files = nullptr;
    std::vector<std::string> savedPaths;
    CheckingHost host_;
    int loginScenes = 0;
};

TEST_F(SystemInfoTest, UpdateCodes)
{
    // Only code 3 depends on the last offer. An hour is less than a day, so nothing shows; 86401
    // seconds is one more than a day, so the offer returns. A stored time in the future counts as
    // never offered. Code 2 opens the address and also runs the login scene here, while the
    // settings panel's manual check only opens the address.
    struct Case {
        int code;
        double lastOffer;
        bool dialog, cancel;
        bool opensUrl, loginScene, storesOffer;
    } cases[] = {
        {0, 0, false, false, false, false, false},
        {1, 0, true, false, false, true, false},
        {2, 0, true, false, true, true, false},
        {3, 0, true, true, true, false, true},
        {3, kNow - 3600, false, false, false, false, false}, // offered an hour ago
        {3, kNow - 86401, true, true, true, false, true},
        {3, kNow + 3600, true, true, true, false, true}, // offered "in the future": the clock went back
        {4, 0, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SCOPED_TRACE(c.lastOffer);
        store(SYSTEM_INFO_APP_UPDATE_KEY, c.lastOffer);
        host_.opened.clear();
        loginScenes = 0;
        automaticCheck(c.code);
        DialogLayer* dialog = shownDialog();
        ASSERT_EQ(dialog != nullptr, c.dialog);
        EXPECT_EQ(info()->isDialogShowing(), c.dialog);
        const double offer = engine::UserDefault::getInstance()->getDoubleForKey(SYSTEM_INFO_APP_UPDATE_KEY);
        // Only a shown code-3 dialog writes the current time. In the other rows the stored value
        // stays, including those where an offer is held back.
        EXPECT_EQ(offer == kNow, c.storesOffer);
        if (!dialog) continue;
        EXPECT_EQ(dialog->getCancelButton() != nullptr, c.cancel);
        EXPECT_EQ(dialog->getContentLabel()->getString(), "有新版本");
        engine::ui::Button* done = dialog->getDoneButton();
        const engine::Size size = done->getContentSize();
        // Tapping removes the dialog from its node, so this reference keeps its button valid until
        // the frames have run.
        dialog->retain();
        lumicot::test::tap(done->convertToWorldSpace({size.width / 2, size.height / 2}));
        lumicot::test::stepFrames(2);
        dialog->release();
        EXPECT_FALSE(info()->isDialogShowing());
        EXPECT_EQ(shownDialog(), nullptr);
        EXPECT_EQ(!host_.opened.empty(), c.opensUrl);
        EXPECT_EQ(loginScenes > 0, c.loginScene);
    }
}

TEST_F(SystemInfoTest, NoSecondDialogWhileOneShowsAndTheFlagGoesWithTheDialog)
{
    automaticCheck(1);
    DialogLayer* first = shownDialog();
    ASSERT_NE(first, nullptr);
    automaticCheck(2);
    // Comparing the pointers shows that the first dialog was kept, and not replaced by a similar
    // one.
    EXPECT_EQ(shownDialog(), first) << "one update dialog at a time";

    // Another dialog taking the notification node: the first leaves, and so does the flag.
    DialogLayer* other = DialogLayer::create();
    // show() takes over the notification node without going through SystemInfo, so the flag has to
    // follow the first dialog's leaving and not one of its buttons.
    other->show();
    lumicot::test::stepFrames(1);
    EXPECT_FALSE(info()->isDialogShowing());
}

TEST_F(SystemInfoTest, OnlyAWaitingCheckReacts)
{
    // Code 1 would show a dialog in a waiting check, so the empty node is due to the missing wait.
    info()->setUpdateInfo(1, "text", "", "");
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_GET_UPDATE_INFO);
    engine::drainMainThreadQueue();
    EXPECT_EQ(shownDialog(), nullptr) << "the manual check's answer is not the automatic check's";
    EXPECT_FALSE(info()->isWaiting());
    info()->updateAppVersionInfo();
    EXPECT_TRUE(info()->isWaiting());
    EXPECT_EQ(host_.updateChecks, 1);
}

TEST_F(SystemInfoTest, AnnouncementOnceADay)
{
    // The limit is a day of 86400 seconds: half a second less is too early, one second more is
    // due. Zero, negative and future times, even one as large as 1e300, count as never shown.
    struct Case {
        double stored;
        bool due;
    } cases[] = {
        {0, true}, {kNow - 3600, false}, {kNow - 86399.5, false}, {kNow - 86401, true},
        {kNow + 10, true}, {-5, true}, {1e300, true}, // the store refuses values that are no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        store(SYSTEM_INFO_ANN_KEY, c.stored);
        EXPECT_EQ(info()->shouldShowAnnouce(), c.due);
        host_.noticeChecks = 0;
        info()->updateAppVersionInfo();
        EXPECT_EQ(host_.noticeChecks, c.due ? 1 : 0) << "the announcement is asked for only when due";

        // Removes the dialog of the previous row, which would otherwise be found again or hold
        // back the next one.
        engine::Director::getInstance()->setNotificationNode(nullptr);
        info()->setNoticeInfo(true, "公告");
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_GET_NOTICE_INFO);
        engine::drainMainThreadQueue();
        DialogLayer* dialog = shownDialog();
        // An announcement that arrives although none was due is dropped, so the daily rule holds
        // at the showing as well as at the asking.
        ASSERT_EQ(dialog != nullptr, c.due);
        if (dialog) {
            EXPECT_EQ(dialog->getContentLabel()->getString(), "公告");
            // The time is stored when the dialog appears. No button has been pressed at this
            // point.
            EXPECT_EQ(engine::UserDefault::getInstance()->getDoubleForKey(SYSTEM_INFO_ANN_KEY), kNow);
        }
    }
    // No announcement flag: nothing shown even when due.
    engine::Director::getInstance()->setNotificationNode(nullptr);
    // Makes the announcement due again, so that only the false flag can be the reason for showing
    // nothing.
    store(SYSTEM_INFO_ANN_KEY, 0);
    info()->setNoticeInfo(false, "公告");
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_GET_NOTICE_INFO);
    engine::drainMainThreadQueue();
    EXPECT_EQ(shownDialog(), nullptr);
}

// The optional update and the announcement at one start: both come, one after the other, each
// answered on its own; neither takes the other's place unanswered.
TEST_F(SystemInfoTest, TheUpdateOfferAndTheAnnouncementComeOneAfterTheOther)
{
    // With both times at zero neither dialog is held back by the daily rule, so the two really
    // compete for the one notification node.
    store(SYSTEM_INFO_ANN_KEY, 0);
    store(SYSTEM_INFO_APP_UPDATE_KEY, 0);
    automaticCheck(3);
    DialogLayer* offer = shownDialog();
    ASSERT_NE(offer, nullptr);
    info()->setNoticeInfo(true, "公告");
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_GET_NOTICE_INFO);
    engine::drainMainThreadQueue();
    EXPECT_EQ(shownDialog(), offer) << "the announcement waits";
    EXPECT_TRUE(info()->isDialogShowing());

    // The ASSERT leaves only the lambda, so a missing button is reported and the test goes on.
    const auto press = [](engine::ui::Button* button) {
        ASSERT_NE(button, nullptr);
        const engine::Size size = button->getContentSize();
        lumicot::test::tap(button->convertToWorldSpace({size.width / 2, size.height / 2}));
        lumicot::test::stepFrames(2);
    };
    offer->retain();
    press(offer->getCancelButton());
    offer->release();
    EXPECT_FALSE(info()->isDialogShowing());
    EXPECT_TRUE(host_.opened.empty());
    // No new event is sent after the cancel. The announcement was kept while the offer showed and
    // appears when the offer leaves.
    DialogLayer* notice = shownDialog();
    ASSERT_NE(notice, nullptr) << "the announcement follows";
    EXPECT_EQ(notice->getContentLabel()->getString(), "公告");
    notice->retain();
    press(notice->getDoneButton());
    notice->release();
    EXPECT_EQ(shownDialog(), nullptr);
    // Each dialog stores its own time, and the offer's is kept although it was cancelled, so it
    // will not come back within the day.
    EXPECT_EQ(engine::UserDefault::getInstance()->getDoubleForKey(SYSTEM_INFO_ANN_KEY), kNow);
    EXPECT_EQ(engine::UserDefault::getInstance()->getDoubleForKey(SYSTEM_INFO_APP_UPDATE_KEY), kNow);
}

TEST_F(SystemInfoTest, LaunchHookAsksTheHost)
{
    // Installs the real hooks over the fixture's, so the call goes the same way as at launch.
    // TearDown() resets them.
    installAccountLaunchHooks();
    launchHooks().updateAppVersionInfo();
    EXPECT_EQ(host_.updateChecks, 1);
    EXPECT_TRUE(info()->isWaiting());
}

TEST_F(SystemInfoTest, JumpKessaPostsTheHostsAnswer)
{
    std::vector<std::string> seen;
    // The event's data is read as a C string and copied at once, so the list does not depend on
    // how long the sender keeps it. The listener refers to a local list and is meant for this test
    // only.
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        EVENT_JUMP_KESSA, [&](engine::EventCustom* e) { seen.emplace_back(static_cast<const char*>(e->getUserData())); });
    engine::RefPtr<KessaSchema> schema = KessaSchema::create();
    schema->jumpKessa();
    host_.kessaOpens = true;
    schema->jumpKessa();
    // The first jump ran while the host refused and the second after it agreed. No queue is
    // drained in between, so the answer is dispatched within jumpKessa() itself.
    EXPECT_EQ(seen, (std::vector<std::string>{"FAILURE", "SUCCESS"}));
}

} // namespace
