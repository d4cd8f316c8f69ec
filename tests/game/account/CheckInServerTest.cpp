// The daily check-in against the development server: the post through the desktop host, the
// success page, and the points of the first check-in of the day (none for a second one).
#include "tests/game/scenes/SocialServerFixture.h"

#include "engine/ui/TextField.h"
#include "game/account/FeedScene.h"

namespace {

using CheckInServerTest = lumicot::test::SocialServerTest;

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

} // namespace
