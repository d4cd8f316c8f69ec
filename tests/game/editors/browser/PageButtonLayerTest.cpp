// Item cards at the three sizes the screens use, their picture states and served thumbnails.
#include "game/editors/browser/PageButtonLayer.h"

#include "engine/label/Label.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/PushButton.h"
#include "tests/game/editors/browser/BrowserFixture.h"
#include "tests/support/LoopbackServer.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using browser_test::BrowserTest;

// Checks item cards from layout to network loading. The first group of tests works on local
// pictures and reads the card's parts directly: sizes, texts, badge, marks, indicator and button.
// The second runs a loopback server and steps frames until a requested thumbnail has arrived or
// failed. Both rest on the same placement rule: a real picture sits near the top of the card,
// while the placeholder is centred.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The length is compared first, because the subtraction is unsigned and would wrap round for a
// text shorter than the tail.
bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class PageButtonLayerTest : public BrowserTest {};

TEST_F(PageButtonLayerTest, PartsFollowTheCardSize)
{
    // For 142x164 the picture area is 112 by ceil(114.8) = 115. The description area is 132 by
    // ceil(32.8) = 33, so its label wraps at 122 and sits at (66, 17), both halves being rounded
    // up.
    for (engine::Size size : {engine::Size(142, 164), engine::Size(300, 350), engine::Size(200, 350)}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        engine::RefPtr<PageButtonLayer> card = PageButtonLayer::create(size);
        ASSERT_TRUE(card);
        EXPECT_EQ(card->getContentSize(), size);
        EXPECT_EQ(card->getImageLayer()->getContentSize(), engine::Size(size.width - 30, std::ceil(size.height * 0.7f)));
        EXPECT_EQ(card->getImageView()->getPosition(),
                  engine::Vec2((size.width - 30) / 2, std::ceil(size.height * 0.7f) / 2));
        EXPECT_FALSE(card->getImageView()->isTouchEnabled());
        EXPECT_EQ(card->getImageView()->getPlacehold(), PageButtonLayer::kPlaceholder);
        EXPECT_EQ(card->getImageView()->getTextureFile(), PageButtonLayer::kPlaceholder);
        engine::Label* label = card->getDescLabel();
        const float descWidth = size.width - 10, descHeight = std::ceil(size.height * 0.2f);
        EXPECT_EQ(label->getMaxLineWidth(), descWidth - 10);
        EXPECT_EQ(label->getPosition(), engine::Vec2(std::ceil(descWidth / 2), std::ceil(descHeight / 2)));
        EXPECT_EQ(label->getFontSize(), 16);
        EXPECT_EQ(label->getTextColor(), engine::Color4B(92, 58, 28, 255));
        EXPECT_FALSE(label->isVisible());
        EXPECT_FALSE(card->isSelected());
        EXPECT_FALSE(card->getBadge()->isVisible());
        EXPECT_FALSE(card->getIndicator()->isVisible());
        ASSERT_TRUE(card->getButton());
        EXPECT_EQ(card->getButton()->getContentSize(), size);
    }
    // Without a size the card takes the smallest of the three. The temporary RefPtr holds the card
    // while its size is read.
    EXPECT_EQ(engine::RefPtr<PageButtonLayer>(PageButtonLayer::create())->getContentSize(), engine::Size(142, 164));
}

TEST_F(PageButtonLayerTest, DescriptionBadgeMarkAndReset)
{
    engine::RefPtr<PageButtonLayer> card = PageButtonLayer::create();
    card->setDesc("小圆桌");
    EXPECT_TRUE(card->getDescLabel()->isVisible());
    EXPECT_EQ(card->getDescLabel()->getString(), "小圆桌");
    card->setDesc("");
    EXPECT_FALSE(card->getDescLabel()->isVisible());

    struct BadgeCase { int flags; bool shown; };
    // Only the bit of value 2 counts: 3 contains it and shows the badge, while 1 and 4 do not.
    // Going from shown to hidden and back also proves that the badge is switched off again.
    for (BadgeCase c : {BadgeCase{2, true}, {0, false}, {1, false}, {3, true}, {4, false}}) {
        card->setLabelTag(c.flags);
        EXPECT_EQ(card->getBadge()->isVisible(), c.shown) << c.flags;
    }
    // Selection, description, badge and picture are all set before reset(), so the checks after it
    // cannot pass on a card that was blank anyway.
    card->setSelected(true);
    EXPECT_TRUE(card->isSelected());
    card->setDesc("x");
    card->setLabelTag(2);
    card->setImage(browser_test::contentRoot() + "/userinterface/closet/myclothe_staff_loadfail.png");
    card->reset();
    EXPECT_FALSE(card->isSelected());
    EXPECT_FALSE(card->getDescLabel()->isVisible());
    EXPECT_FALSE(card->getBadge()->isVisible());
    EXPECT_EQ(card->getImageView()->getTextureFile(), PageButtonLayer::kPlaceholder);
}

TEST_F(PageButtonLayerTest, APictureSitsAtTheTopAndThePlaceholderInTheMiddle)
{
    engine::RefPtr<PageButtonLayer> card = PageButtonLayer::create();
    engine::ui::Layout* area = card->getImageLayer();
    const engine::Size areaSize = area->getContentSize();
    const std::string picture = browser_test::contentRoot() + "/100100001.png";
    card->setImage(picture);
    EXPECT_EQ(card->getImageView()->getTextureFile(), picture);
    // The area's top edge lies at 164 - 10 = 154; being 115 high, it starts at y = 39. Across, its
    // centre is half the card's width, 71.
    EXPECT_FLOAT_EQ(area->getPositionY() + areaSize.height, 164 - 10); // top margin 10
    EXPECT_FLOAT_EQ(area->getPositionX() + areaSize.width / 2, 71);

    // An empty path and a file that does not exist must end alike. The loop runs on the card that
    // has just shown a real picture, so it also covers moving the area back to the middle, 164 / 2
    // = 82, and the scale back to 1.
    for (const std::string& path : {std::string(), browser_test::contentRoot() + "/no-such-picture.png"}) {
        card->setImage(path);
        EXPECT_EQ(card->getImageView()->getTextureFile(), PageButtonLayer::kPlaceholder) << path;
        EXPECT_FLOAT_EQ(card->getImageView()->getScale(), 1);
        EXPECT_FLOAT_EQ(area->getPositionY() + areaSize.height / 2, 82);
    }
}

TEST_F(PageButtonLayerTest, MaleAndFemaleMarks)
{
    engine::RefPtr<PageButtonLayer> card = PageButtonLayer::create();
    // The frame and the tick are found by their widget tags, 5 and 7, so renumbering the card's
    // children breaks this test.
    auto* frame = dynamic_cast<engine::ui::ImageView*>(card->seekWidgetByTag(5));
    auto* tick = dynamic_cast<engine::ui::ImageView*>(card->seekWidgetByTag(7));
    ASSERT_TRUE(frame && tick);
    // Male is set first and female second, so the second half shows that both pictures are
    // replaced and not merely left at a default.
    card->setIsMale(true);
    EXPECT_EQ(frame->getTextureFile(), "userinterface/closet/myclothe_board_card_boy_chosen.png");
    EXPECT_EQ(tick->getTextureFile(), "userinterface/closet/myclothe_board_boy_chosen.png");
    card->setIsMale(false);
    EXPECT_EQ(frame->getTextureFile(), "userinterface/closet/myclothe_board_card_chosen.png");
    EXPECT_EQ(tick->getTextureFile(), "userinterface/closet/myclothe_board_chosen.png");
}

TEST_F(PageButtonLayerTest, TheBusyIndicatorShowsOnlyWhileAnimating)
{
    engine::RefPtr<PageButtonLayer> card = PageButtonLayer::create();
    card->startAnimating();
    EXPECT_TRUE(card->getIndicator()->isVisible());
    EXPECT_TRUE(card->getIndicator()->isAnimating());
    card->stopAnimating();
    EXPECT_FALSE(card->getIndicator()->isVisible());
}

TEST_F(PageButtonLayerTest, ATapAnywhereOnTheCardReachesItsButton)
{
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    PageButtonLayer* card = PageButtonLayer::create({300, 350});
    card->setPosition(100, 100);
    scene->addChild(card);
    engine::Director::getInstance()->runWithScene(scene.get());
    // The card covers x 100 to 400 and y 100 to 450 in the scene. The first two taps fall inside,
    // and the third is 10 points left of the edge, hence two clicks.
    int clicks = 0;
    card->getButton()->setRingBell("");
    card->getButton()->addClickEventListener([&](engine::Ref*) { ++clicks; });
    lumicot::test::stepFrames(1);
    lumicot::test::tap({110, 110});  // a corner
    lumicot::test::tap({250, 400});  // over the picture
    lumicot::test::tap({90, 300});   // outside
    EXPECT_EQ(clicks, 2);
}

// Adds a loopback server with one good thumbnail and one that answers 404. The good one carries
// the bytes of a shipped picture, so it can really be decoded.
class ServedThumbnailTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // One answer per connection, so that stopping the server does not wait on a connection
        // kept open by an idle client.
        server_.server().set_keep_alive_max_count(1);
        server_.serve("/thumbs/900001.png", readFile(browser_test::contentRoot() + "/100100001.png"));
        server_.serve("/thumbs/missing.png", "", 404);
        server_.start();
    }
    void TearDown() override
    {
        // Lets active and queued requests finish before the base class takes down the resource
        // table and the host. The result is not checked, so a stuck request delays tear-down by
        // about five seconds and does not fail the test.
        waitFor([] { return engine::HttpClient::getInstance()->getActiveCount() == 0 &&
                            engine::HttpClient::getInstance()->getPendingCount() == 0; });
        BrowserTest::TearDown();
    }
    // Polls the condition between frames and returns at once if it already holds. The frames keep
    // the engine running while the answer is on its way, and the short sleep avoids a busy loop.
    // After five seconds it gives up and returns false, which callers turn into a failure where it
    // matters.
    bool waitFor(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            lumicot::test::stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    testing_support::LoopbackServer server_;
};

TEST_F(ServedThumbnailTest, AServedPictureLandsAtTheTopAndTheCardHoldsItselfUntilThen)
{
    engine::RefPtr<PageButtonLayer> card = PageButtonLayer::create();
    lumicot::test::stepFrames(1); // the pool lets go: only ours is left
    ASSERT_EQ(card->getReferenceCount(), 1u);
    card->setImageURL(server_.url("/thumbs/900001.png"), "900001");
    // Checked straight after the request, before another frame runs, to show that the card really
    // is waiting when the references are counted.
    ASSERT_TRUE(card->getImageView()->isWaiting());
    // The second reference is held for the pending load, so the card outlives its last outside
    // owner until the answer arrives. The count must be 1 again afterwards, or the card would
    // leak.
    EXPECT_EQ(card->getReferenceCount(), 2u);
    ASSERT_TRUE(waitFor([&] { return !card->getImageView()->isWaiting(); }));
    EXPECT_TRUE(endsWith(card->getImageView()->getTextureFile(), "900001.png"));
    // The same top margin as for a local picture: 164 - 10 = 154.
    EXPECT_FLOAT_EQ(card->getImageLayer()->getPositionY() + card->getImageLayer()->getContentSize().height, 154);
    EXPECT_EQ(card->getReferenceCount(), 1u);
}

// A failed download has its own picture, distinct from the placeholder a card shows for an empty
// path or a missing local file. The wait ends on failure as well as success, so isWaiting() alone
// does not tell which happened.
TEST_F(ServedThumbnailTest, AFailedPictureShowsTheFailurePicture)
{
    engine::RefPtr<PageButtonLayer> card = PageButtonLayer::create();
    card->setImageURL(server_.url("/thumbs/missing.png"), "900002");
    ASSERT_TRUE(waitFor([&] { return !card->getImageView()->isWaiting(); }));
    EXPECT_EQ(card->getImageView()->getTextureFile(), PageButtonLayer::kLoadFailed);
}

} // namespace
