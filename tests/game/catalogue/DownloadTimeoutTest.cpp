// Answers slower than the resource table's time-outs: kept apart so the other tests stay fast.
#include "tests/game/catalogue/DownloadFixture.h"
#include "game/app/EventNames.h"

namespace {

using namespace download_test;

TEST_F(DownloadTest, AnswerPastTheReadTimeoutFailsOnceAndFinishesTheBatch)
{
    auto* client = engine::HttpClient::getInstance();
    server_.serve("/late.zip", "too late", 200, std::chrono::milliseconds(9500));
    std::string error;
    Notifications errorWatcher; // a target of its own: one observer per target and name
    engine::NotificationCenter::getInstance()->addObserver(&errorWatcher, [&](engine::Ref* object) {
        error = static_cast<engine::HttpResponse*>(object)->getErrorBuffer();
    }, kDownloadNotificationFail);
    const auto started = Clock::now();
    table().downloadResource({request("/late.zip", "77")}, "late");
    EXPECT_EQ(client->getTimeoutForConnect(), 6);
    EXPECT_EQ(client->getTimeoutForRead(), 8);
    ASSERT_TRUE(waitForEvents(2, std::chrono::seconds(15)));
    EXPECT_GE(Clock::now() - started, std::chrono::seconds(7));
    EXPECT_EQ(notifications_.events, (Events{"fail 77", "done late"}));
    EXPECT_NE(error.find("timed out"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(writable("Download/77")));
    engine::NotificationCenter::getInstance()->removeAllObservers(&errorWatcher);
}

} // namespace
