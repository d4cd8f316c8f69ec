// The daily check-in against the development server: the post through the desktop host, the
// success page, and the points of the first check-in of the day (none for a second one).
#include "tests/game/scenes/SocialServerFixture.h"

#include "engine/ui/TextField.h"
#include "engine/label/Label.h"
#include "game/account/FeedScene.h"
#include "game/app/Toast.h"

namespace {

using CheckInServerTest = lumicot::test::SocialServerTest;
using lumicot::test::ServerProcess;

TEST_F(CheckInServerTest, FirstCheckInOfTheDayPaysTenPointsAndASecondNone)
{
    std::vector<ResponseInfo> notes;
    auto* listener = engine::EventListenerCustom::create(EVENT_UPDATE_ROLE_NOTE, [&](engine::EventCustom* event) {
        notes.push_back(*static_cast<const ResponseInfo*>(event->getUserData()));
    });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    // The balance before: the own role's wealth.
    bool roleLoaded = false;
    auto* role = engine::EventListenerCustom::create(EVENT_ROLE_LOAD, [&](engine::EventCustom*) { roleLoaded = true; });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(role, 1);
    ASSERT_TRUE(SocketProxy::getInstance()->loadRole(kAliceUid));
    ASSERT_TRUE(runUntil([&] { return roleLoaded; }));
    const int32_t start = CharacterManager::getInstance()->getPoints();
    ASSERT_GT(start, 0);

    std::vector<int32_t> balances;
    for (int round = 0; round < 2; ++round) {
        engine::RefPtr<FeedScene> feed = FeedScene::create(FeedScene::kCheckIn);
        ASSERT_TRUE(feed);
        scene->addChild(feed.get());
        feed->selectMood(3);
        feed->sendButtonClicked();
        ASSERT_TRUE(runUntil([&] { return feed->getSuccessPage() != nullptr; })) << "round " << round;
        EXPECT_FALSE(feed->isSending());
        ASSERT_TRUE(runUntil([&] { return notes.size() == static_cast<size_t>(round + 1); }));
        EXPECT_EQ(notes.back().result, 0);
        balances.push_back(CharacterManager::getInstance()->getPoints());
        if (round == 0) shot("checkin-success.png");
        feed->removeFromParent();
    }
    // The seeded demo player starts the day without a check-in.
    EXPECT_EQ(balances[0], start + 10);
    EXPECT_EQ(balances[1], balances[0]) << "the second check-in of the day pays nothing";
}

// The server's two refusals of a post reach the player as their own texts, the screen stays
// usable, and nothing is posted: a listed word, and an account without a social page.
TEST_F(CheckInServerTest, RefusedPostsShowTheServersReason)
{
    struct Case {
        const char* account;
        const char* text;
        const char* toast;
    };
    // 10005 is the seeded demo account whose social page is not opened.
    const Case cases[] = {
        {"10001", "今天想去赌博", "内容含有敏感词，修改后重试"},
        {"10005", "今天天气很好", "您的Kessa是否未开通？请开通后尝试"},
    };
    for (const Case& c : cases) {
        if (UserAccount::getInstance()->getAccountNumber() != std::atoll(c.account)) {
            const size_t before = logins.size();
            UserAccount::getInstance()->loginMivo(c.account, ServerProcess::kDemoPassword);
            ASSERT_TRUE(testing_support::pumpUntil([&] { return logins.size() > before; }));
            ASSERT_EQ(logins.back(), "SUCCESS") << c.account;
        }
        engine::RefPtr<FeedScene> feed = FeedScene::create(FeedScene::kCheckIn);
        ASSERT_TRUE(feed);
        scene->addChild(feed.get());
        feed->selectMood(3);
        feed->getTextField()->setString(c.text);
        feed->sendButtonClicked();
        ASSERT_TRUE(feed->isSending());
        ASSERT_TRUE(runUntil([&] { return !feed->isSending(); })) << c.account;
        EXPECT_EQ(feed->getSuccessPage(), nullptr) << c.account;
        ASSERT_NE(Toast::current(), nullptr);
        ASSERT_NE(Toast::current()->getLabel(), nullptr);
        EXPECT_EQ(Toast::current()->getLabel()->getString(), c.toast) << c.account;
        EXPECT_TRUE(feed->getTextField()->isVisible()) << "the sentence can be changed and sent again";
        if (std::string(c.account) == "10005") shot("checkin-not-opened.png");
        feed->removeFromParent();
        Toast::dismiss();
    }
}

} // namespace
