// The sharing object: the snapshot's file and callback timing, the post and upload results
// delivered to the object whose request they answer, and the web-page picture rules.
#include "tests/game/protocol/FakeHostServices.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDirectory.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "game/account/KessaShare.h"
#include "game/account/KessaShareRouting.h"
#include "game/account/SnapshotSize.h"
#include "game/account/UploadH5Manager.h"
#include "game/app/EventNames.h"
#include "game/dispatch/HostBridge.h"

#include <string>
#include <vector>

namespace {

// Exercises the sharing object against a host that writes each request down as a line of text,
// while the tests feed the answers in through hostbridge. An upload answer names no request, so it
// goes to the objects in the order in which they asked, and the tests depend on that order. Upload
// answers can be seen as soon as they are fed in; post answers wait until the main thread queue is
// drained. Pictures are real files in the fixture's temporary directory, which is the writable
// path for the length of a test.
class PostingHost : public FakeHostServices {
public:
    void publishMood(const std::string& text, const std::string& path, int width, int height, bool flag) override
    {
        calls.push_back("mood " + text);
    }
    void uploadUPS(const std::string& path) override { calls.push_back("ups " + path); }
    std::vector<std::string> calls;
};

class KessaShareTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        previousWritable = engine::FileUtils::getInstance()->getWritablePath();
        engine::FileUtils::getInstance()->setWritablePath(dir.path());
        host::setServices(&host);
    }
    void TearDown() override
    {
        // The manager is a singleton and would carry its room picture into the next test. It goes
        // first, while the recording host and the engine are still there for it.
        UploadH5Manager::destroyInstance();
        host::setServices(nullptr);
        engine::FileUtils::getInstance()->setWritablePath(previousWritable);
        EngineTest::TearDown();
    }

    // A share object with both upload callbacks recording into `log` under `name`.
    engine::RefPtr<KessaShare> uploader(const std::string& name, const std::string& file)
    {
        engine::RefPtr<KessaShare> share = KessaShare::create();
        // The snapshot has to come first, because the path it records is the one the upload hands
        // to the host. The file is written at once, so no frame needs to run in between.
        share->saveSnapShot(engine::LayerColor::create({200, 0, 0, 255}, 10, 10), {10, 10}, file, 1, nullptr);
        share->sendUps("", [this, name](KessaShare*, KessaShare::PhotoInfo info) { log.push_back(name + " ok " + info.url); },
                       [this, name](KessaShare*, KessaShare::PhotoInfo, std::string status) {
                           log.push_back(name + " " + status);
                       });
        return share;
    }

    testing_support::TempDirectory dir;
    std::string previousWritable;
    PostingHost host;
    std::vector<std::string> log;
};

TEST_F(KessaShareTest, SnapshotCallbackRunsOneUpdateLaterWithTheFileWritten)
{
    engine::RefPtr<KessaShare> share = KessaShare::create();
    std::vector<KessaShare::PhotoInfo> seen;
    share->saveSnapShot(engine::LayerColor::create({0, 200, 0, 255}, 40, 30), {40.7f, 30.2f}, "snap.png", 1,
                        [&](KessaShare* from, KessaShare::PhotoInfo info) {
                            EXPECT_EQ(from, share.get());
                            EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(info.path)) << info.path;
                            seen.push_back(info);
                        });
    EXPECT_TRUE(seen.empty()) << "never inside the save";
    EXPECT_EQ(share->getInfo().path, dir / "snap.png");
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(dir / "snap.png")) << "written at once";
    lumicot::test::stepFrames(1);
    ASSERT_EQ(seen.size(), 1u);
    // The size asked for was 40.7 by 30.2; a width of 40 and not 41 shows that the fraction is cut
    // off, not rounded.
    EXPECT_EQ(seen[0].width, 40);
    EXPECT_EQ(seen[0].height, 30);
    lumicot::test::stepFrames(2);
    EXPECT_EQ(seen.size(), 1u) << "once";
}

TEST_F(KessaShareTest, TwoUploadsEachGetTheirOwnResultInOrder)
{
    engine::RefPtr<KessaShare> first = uploader("first", "a.png");
    engine::RefPtr<KessaShare> second = uploader("second", "b.png");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"ups " + (dir / "a.png"), "ups " + (dir / "b.png")}));
    hostbridge::setUpsResult(1, "http://pictures/u/1");
    hostbridge::setUpsResult(0, "");
    engine::drainMainThreadQueue();
    // A result of 1 means success and 0 failure, and the object adds ".png" to the address the
    // host gave. The first answer belongs to the first request, although both were already
    // waiting.
    EXPECT_EQ(log, (std::vector<std::string>{"first ok http://pictures/u/1.png", "second FAILURE"}));
    EXPECT_EQ(first->getInfo().url, "http://pictures/u/1.png");
    EXPECT_EQ(second->getInfo().url, "") << "the other object's address never reaches it";

    // Callbacks stay set: a second round goes to the same objects again, still in order.
    log.clear();
    // The new success callback takes the place of the old one, so the next result is logged as
    // "first again" and not as "first ok" as well.
    first->sendUps("", [this](KessaShare*, KessaShare::PhotoInfo info) { log.push_back("first again " + info.url); }, nullptr);
    hostbridge::setUpsResult(1, "http://pictures/u/2");
    EXPECT_EQ(log, (std::vector<std::string>{"first again http://pictures/u/2.png"}));
}

TEST_F(KessaShareTest, ResultOfAGoneObjectIsDroppedAndTheNextStillGetsItsOwn)
{
    engine::RefPtr<KessaShare> keeper = uploader("keeper", "k.png");
    {
        engine::RefPtr<KessaShare> gone = uploader("gone", "g.png");
        // keeper waits first; move it behind by a second request of its own after gone's.
        keeper->sendUps("", [this](KessaShare*, KessaShare::PhotoInfo info) { log.push_back("keeper ok " + info.url); },
                        nullptr);
    }
    // The pool may still hold a reference after the block's RefPtr is gone; clearing it makes sure
    // the object is destroyed before any result arrives.
    engine::AutoreleasePool::getInstance().clear();
    hostbridge::setUpsResult(1, "http://p/1"); // keeper's first request
    hostbridge::setUpsResult(1, "http://p/2"); // the gone object's: nobody hears it
    hostbridge::setUpsResult(1, "http://p/3"); // keeper's second request
    // The lost object's place in the order is used up by its own result. Were it skipped, p/2
    // would go to keeper's second request and p/3 to nobody. Both of keeper's callbacks log the
    // same words, so it does not matter which of them is set when p/1 arrives.
    EXPECT_EQ(log, (std::vector<std::string>{"keeper ok http://p/1.png", "keeper ok http://p/3.png"}));
    EXPECT_EQ(KessaShareRouting::waiting(KessaShareRouting::Kind::Upload), 0u);
}

TEST_F(KessaShareTest, PostStatusesReachTheFailureCallbackAsTheHostSaidOrAsFailure)
{
    engine::RefPtr<KessaShare> share = KessaShare::create();
    struct Case {
        int code;
        const char* seen;
    };
    // Code 0 runs the success callback. The two refusals with a meaning of their own keep their
    // status, and -1, which has none, arrives as the general failure.
    const Case cases[] = {{0, "ok"}, {-211, EVENT_KESSA_SENSITIVE}, {-5000, EVENT_KESSA_NOT_OPEN}, {-1, STATUS_FAILURE}};
    for (const Case& c : cases) {
        std::vector<std::string> seen;
        // The callbacks hold `seen` by reference, and it lives for one round only. Each round
        // therefore sets new callbacks and drains the queue before it ends.
        share->sendTellet("签到", false, [&](KessaShare*, KessaShare::PhotoInfo) { seen.push_back("ok"); },
                          [&](KessaShare*, KessaShare::PhotoInfo, std::string status) { seen.push_back(status); });
        hostbridge::setUploadResult(c.code);
        EXPECT_TRUE(seen.empty()) << "moved to the main thread";
        engine::drainMainThreadQueue();
        EXPECT_EQ(seen, (std::vector<std::string>{c.seen})) << c.code;
    }
}

TEST_F(KessaShareTest, RemoveAllBlockEmptiesTheCallbacksAndTheRecord)
{
    engine::RefPtr<KessaShare> share = uploader("cleared", "c.png");
    // The host has already been asked for the upload, so its result still comes in afterwards and
    // must then reach nobody.
    share->removeAllBlock();
    EXPECT_EQ(share->getInfo().path, "");
    hostbridge::setUpsResult(1, "http://p/9");
    engine::drainMainThreadQueue();
    EXPECT_TRUE(log.empty());
}

TEST(SnapshotSizeTest, AvatarPicturesHaveAMarginAndAFloor)
{
    struct Case {
        engine::Size avatar, picture;
    };
    // Each side is the avatar's plus 40, but at least 300 wide and 432 high. An avatar of 100 by
    // 200 would give 140 by 240, so both floors apply; 280 by 400 gives 320 by 440, just above
    // them.
    const Case cases[] = {{{100, 200}, {300, 432}}, {{280, 400}, {320, 440}}, {{0, 0}, {300, 432}}, {{400, 600}, {440, 640}}};
    for (const Case& c : cases) {
        const engine::Size got = SnapshotSize::forAvatar(c.avatar);
        EXPECT_FLOAT_EQ(got.width, c.picture.width) << c.avatar.width;
        EXPECT_FLOAT_EQ(got.height, c.picture.height) << c.avatar.height;
    }
}

TEST_F(KessaShareTest, WebPageRoomPictureUploadsOnceReadyAndTheServerAnswerClearsIt)
{
    UploadH5Manager* manager = UploadH5Manager::getInstance();
    manager->uploadRoom();
    EXPECT_TRUE(host.calls.empty()) << "no picture yet";
    manager->generateRoom(engine::LayerColor::create({0, 0, 200, 255}, 64, 48), {64, 48});
    lumicot::test::stepFrames(1);
    engine::drainMainThreadQueue();
    EXPECT_TRUE(manager->isRoomReady());
    // The one upload appears without another call to uploadRoom, once the frame has run and the
    // queue is drained.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"ups " + (dir / UploadH5Manager::kRoomFile)}));
    // No upload result is fed in here, so it is this event alone that clears the ready mark. The
    // uploadRoom call that follows finds no picture and leaves the count at one.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_UPDATE_H5);
    EXPECT_FALSE(manager->isRoomReady());
    manager->uploadRoom();
    EXPECT_EQ(host.calls.size(), 1u) << "nothing until the next room picture";
    EXPECT_STREQ(UploadH5Manager::roleText(1), "今天换了一套衣服，感觉整个人都萌萌哒～");
    EXPECT_STREQ(UploadH5Manager::roleText(0), "今天换了一套衣服，感觉帅气了好多～");
}

} // namespace
