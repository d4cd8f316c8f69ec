// The check-in and note-writing screen with a recording host: the moods by kind and gender,
// one send at a time, the 200-character rule, the post's outcomes and the jump's answer.
#include "tests/game/account/HostedSceneFixture.h"
#include "tests/game/protocol/FakeHostServices.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDirectory.h"

#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/label/Label.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextField.h"
#include "game/account/FeedMoods.h"
#include "game/account/FeedScene.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/EventNames.h"
#include "game/app/Toast.h"
#include "game/dispatch/HostBridge.h"

#include <fstream>

namespace {

// Drives the check-in screen and its mood table with a host that records each post and answers
// nothing by itself. A test clicks send, steps frames until the post has reached the host, then
// plays the host's part with hostbridge::setUploadResult. That answer is looked at only after the
// main thread queue has been drained. The host and the writable directory belong to the fixture,
// so each test starts with no posts and no picture.
class PostingHost : public FakeHostServices {
public:
    void publishMood(const std::string& text, const std::string& path, int, int, bool flag) override
    {
        posts.push_back(text);
        flags.push_back(flag);
    }
    bool isNetworkAvailable() override { return true; }
    std::vector<std::string> posts;
    std::vector<bool> flags;
};

TEST(FeedMoodsTest, SentencesByKindAndGender)
{
    const auto female = FeedMoods::make(FeedMoods::Kind::CheckIn, 1);
    const auto male = FeedMoods::make(FeedMoods::Kind::CheckIn, 0);
    const auto note = FeedMoods::make(FeedMoods::Kind::Guestbook, 1);
    ASSERT_EQ(female.size(), 6u);
    // The first mood comes selected from make, and its neighbour shows that the mark is not simply
    // set on all of them.
    EXPECT_TRUE(female[0]->selected);
    EXPECT_FALSE(female[1]->selected);
    EXPECT_EQ(female[0]->text, "都说喜欢我，爱我，那么问题来了，它们区别是啥呢？");
    EXPECT_EQ(male[0]->text, "人生在世各司其职，我负责帅！你呢？");
    EXPECT_EQ(note[5]->text, "不小心在你家被绊倒了，55555~~~");
    EXPECT_EQ(female[3]->expression, "laugh");
    EXPECT_EQ(female[3]->pose, "pose_laugh");
    EXPECT_EQ(female[4]->label, "卖萌");
}

TEST(FeedMoodsTest, ValidStringKeepsTwoHundredWholeCharacters)
{
    // 50 each of one-, two-, three- and four-byte characters make 200; one more is cut.
    std::string mixed;
    // The string is 50 × (1 + 2 + 3 + 4) = 500 bytes long, so a rule that counted bytes would
    // already cut it; only counting characters keeps all 200.
    for (int i = 0; i < 50; ++i) mixed += "a";
    for (int i = 0; i < 50; ++i) mixed += "é";
    for (int i = 0; i < 50; ++i) mixed += "美";
    for (int i = 0; i < 50; ++i) mixed += "\xF0\x9F\x98\x80";
    EXPECT_EQ(FeedMoods::getValidString(mixed), mixed) << "200 characters stay";
    EXPECT_EQ(FeedMoods::getValidString(mixed + "é"), mixed) << "the 201st goes, whole";
    // One more character in front makes 201, so the last one falls off; that is an emoji of four
    // bytes, hence size() - 4.
    EXPECT_EQ(FeedMoods::getValidString("é" + mixed), "é" + mixed.substr(0, mixed.size() - 4)) << "the last emoji goes whole";
    std::string long250;
    for (int i = 0; i < 250; ++i) long250 += "签";
    // This character takes three bytes in UTF-8, so 200 of them are the first 600 bytes.
    EXPECT_EQ(FeedMoods::getValidString(long250), long250.substr(0, 600));
    EXPECT_EQ(FeedMoods::getValidString(""), "");
}

class FeedSceneTest : public lumicot::test::HostedSceneTest<PostingHost> {
};

TEST_F(FeedSceneTest, TwoQuickSendsPostOnceWithTheSentenceAndTheFailureFreesTheScreen)
{
    engine::RefPtr<FeedScene> feed = FeedScene::create(FeedScene::kCheckIn);
    ASSERT_TRUE(feed);
    scene->addChild(feed.get());
    feed->selectMood(2);
    // Nothing is typed in this round: the chosen mood's sentence shows as the placeholder, and an
    // empty field makes it the text that is posted.
    EXPECT_EQ(feed->getTextField()->getPlaceHolder(), feed->getMoods()[2]->text);
    feed->sendButtonClicked();
    // The second click arrives while the first send is still under way and must change nothing,
    // which the single entry in host.posts confirms below.
    feed->sendButtonClicked();
    EXPECT_TRUE(feed->isSending());
    lumicot::test::stepFrames(2);
    EXPECT_EQ(host.posts, (std::vector<std::string>{feed->getMoods()[2]->text})) << "one post, the mood's sentence";
    EXPECT_EQ(host.flags, (std::vector<bool>{false}));
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(dir / FeedScene::kCheckInFile));

    // The host answers with a refusal code. Draining the queue lets the screen act on it, and only
    // then may the sending state end so that the player can try again.
    hostbridge::setUploadResult(-211);
    engine::drainMainThreadQueue();
    EXPECT_FALSE(feed->isSending());
    EXPECT_FALSE(feed->getIndicator()->isAnimating());
    EXPECT_EQ(Toast::current()->getLabel()->getString(), "内容含有敏感词，修改后重试");
    EXPECT_TRUE(feed->getTextField()->isVisible());

    std::string typed;
    for (int i = 0; i < 250; ++i) typed += "好";
    feed->getTextField()->setString(typed);
    feed->sendButtonClicked();
    lumicot::test::stepFrames(1);
    ASSERT_EQ(host.posts.size(), 2u);
    // The field may hold fewer than it was given (its own length limit); what it holds is
    // posted through the 200-character rule.
    const std::string held = feed->getTextField()->getString();
    // With an empty field the mood's sentence would be posted instead, and the comparison below
    // would no longer say anything about typed text.
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(host.posts[1], FeedMoods::getValidString(held)) << "the typed text, not the sentence";
    hostbridge::setUploadResult(0);
    engine::drainMainThreadQueue();
    EXPECT_FALSE(feed->isSending());
    ASSERT_TRUE(feed->getSuccessPage()) << "the success page";
    EXPECT_FALSE(feed->getTextField()->isVisible());
}

TEST_F(FeedSceneTest, ASnapshotThatCouldNotBeWrittenPostsNothingAndFreesTheScreen)
{
    engine::RefPtr<FeedScene> feed = FeedScene::create(FeedScene::kCheckIn);
    scene->addChild(feed.get());
    // A plain file where the writable directory should be: the picture cannot be written.
    { std::ofstream blocker(dir / "blocker"); blocker << "x"; }
    // Every file name added to this path runs through a plain file, which cannot serve as a
    // directory, so the write fails whatever rights the test runs with. The fixture's TearDown
    // puts the previous path back.
    engine::FileUtils::getInstance()->setWritablePath(dir / "blocker/");
    feed->sendButtonClicked();
    lumicot::test::stepFrames(1);
    // The failure has to stop the send before the host is asked, so no host answer is fed in here:
    // the screen must free itself.
    EXPECT_TRUE(host.posts.empty());
    EXPECT_FALSE(feed->isSending());
    EXPECT_FALSE(feed->getIndicator()->isVisible());
    EXPECT_EQ(Toast::current()->getLabel()->getString(), "发表失败，请重试");
}

TEST_F(FeedSceneTest, JumpAnswerClosesOnSuccessAndAsksToInstallOtherwise)
{
    engine::RefPtr<FeedScene> feed = FeedScene::create(FeedScene::kCheckIn);
    int closed = 0;
    feed->closeButtonListener([&] { ++closed; });
    scene->addChild(feed.get());
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // The status travels as the event's untyped user data, a non-const pointer, so the constness
    // of the text has to be cast away.
    dispatcher->dispatchCustomEvent(EVENT_JUMP_KESSA, const_cast<char*>(STATUS_FAILURE));
    EXPECT_EQ(Toast::current()->getLabel()->getString(), "请安装Kessa后查看");
    EXPECT_EQ(feed->getParent(), scene.get());
    dispatcher->dispatchCustomEvent(EVENT_JUMP_KESSA, const_cast<char*>(STATUS_SUCCESS));
    EXPECT_EQ(closed, 1);
    // The RefPtr keeps the screen alive after it has left the scene, which is why it can still be
    // asked for its parent.
    EXPECT_EQ(feed->getParent(), nullptr);
}

} // namespace
