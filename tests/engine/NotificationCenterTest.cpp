// Observers by name: filtering by object, removal and re-entrant posting.
#include "engine/events/NotificationCenter.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

// Notes what it hears so a test can check both the number of calls and the last object posted. The
// object is kept as a plain pointer and is valid just as long as the poster's own object.
struct Observer : Ref {
    std::vector<std::string> heard;
    Ref* lastObject = nullptr;
    void onSucceed(Ref* object)
    {
        heard.push_back("succeed");
        lastObject = object;
    }
};

struct Response : Ref {};

class NotificationCenterTest : public lumicot::test::EngineTest {
protected:
    NotificationCenter* center() { return NotificationCenter::getInstance(); }
    // As fixture members they outlive the posts made in a test body, which matters because
    // observers are registered by raw address.
    Observer loader, preview;
};

TEST_F(NotificationCenterTest, ObserversHearTheirNameWithThePostedObject)
{
    center()->addObserver(&loader, &Observer::onSucceed, "kDownloadNotificationSucceed");
    Response response;
    center()->postNotification("kDownloadNotificationSucceed", &response);
    center()->postNotification("kDownloadNotificationFail", &response);
    EXPECT_EQ(loader.heard, (std::vector<std::string>{"succeed"}));
    EXPECT_EQ(loader.lastObject, &response);
    // Handlers receive a plain Ref pointer and have to cast it back to the type they expect.
    EXPECT_TRUE(dynamic_cast<Response*>(loader.lastObject) != nullptr);
}

TEST_F(NotificationCenterTest, AnObserverWithAnObjectHearsOnlyThatObject)
{
    Response mine, other;
    // The fourth argument narrows the observer to one posted object. Both responses have the same
    // type, so what counts is which object it is.
    center()->addObserver(&loader, &Observer::onSucceed, "n", &mine);
    center()->postNotification("n", &other);
    EXPECT_TRUE(loader.heard.empty());
    center()->postNotification("n", &mine);
    EXPECT_EQ(loader.heard.size(), 1u);
}

TEST_F(NotificationCenterTest, RemovedObserverHearsNothingAndAddingTwiceIsOnce)
{
    center()->addObserver(&loader, &Observer::onSucceed, "n");
    // The same target under the same name is already registered, so this adds nothing: one post
    // gives one call, and one removal is enough.
    center()->addObserver(&loader, &Observer::onSucceed, "n");
    center()->postNotification("n");
    EXPECT_EQ(loader.heard.size(), 1u);
    center()->removeObserver(&loader, "n");
    center()->postNotification("n");
    EXPECT_EQ(loader.heard.size(), 1u);
    EXPECT_FALSE(center()->hasObserver(&loader, "n"));
}

TEST_F(NotificationCenterTest, AHandlerMayPostRemoveAndAddDuringAPost)
{
    std::vector<std::string> order;
    // The first handler starts the next download, which finishes the batch at once.
    center()->addObserver(&loader, [&](Ref*) {
        order.push_back("loader succeed");
        // A nested post runs to its end before this call returns, which puts "all done" in the log
        // ahead of anything the outer post does next.
        center()->postNotification("kDownloadNotificationAllDone");
        // The handler removes itself here but goes on using its captures below, so its callable
        // has to stay alive until it returns.
        center()->removeObserver(&loader, "kDownloadNotificationSucceed");
        // The preview's turn in this post has not come yet, and the removal still counts: "preview
        // succeed" is never logged.
        center()->removeObserver(&preview, "kDownloadNotificationSucceed");
        // An observer added during a post must wait for the next one, so "late" shows up only
        // after the second post.
        center()->addObserver(&preview, [&](Ref*) { order.push_back("late"); }, "kDownloadNotificationSucceed");
    }, "kDownloadNotificationSucceed");
    center()->addObserver(&preview, [&](Ref*) { order.push_back("preview succeed"); }, "kDownloadNotificationSucceed");
    center()->addObserver(&loader, [&](Ref*) { order.push_back("all done"); }, "kDownloadNotificationAllDone");

    center()->postNotification("kDownloadNotificationSucceed");
    EXPECT_EQ(order, (std::vector<std::string>{"loader succeed", "all done"}));
    center()->postNotification("kDownloadNotificationSucceed");
    EXPECT_EQ(order, (std::vector<std::string>{"loader succeed", "all done", "late"}));
}

TEST_F(NotificationCenterTest, RemoveAllObserversOfATarget)
{
    center()->addObserver(&loader, &Observer::onSucceed, "a");
    center()->addObserver(&loader, &Observer::onSucceed, "b");
    center()->addObserver(&preview, &Observer::onSucceed, "a");
    // The result counts registrations, not targets: the loader had one under each of two names.
    // The preview's entry under "a" stays.
    EXPECT_EQ(center()->removeAllObservers(&loader), 2);
    center()->postNotification("a");
    EXPECT_TRUE(loader.heard.empty());
    EXPECT_EQ(preview.heard.size(), 1u);
}

} // namespace
