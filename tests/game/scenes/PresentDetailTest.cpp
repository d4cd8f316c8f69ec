// The detail screen without a server: every prize owned means no request and the toast; a win
// marks the first matching prize; a prize the catalogue does not know shows no name; the open
// button takes the player to the prize's editor.
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/label/Label.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/Toast.h"
#include "engine/events/EventDispatcher.h"
#include "game/app/EventNames.h"
#include "game/app/ScreenHooks.h"
#include "game/avatar/CharacterManager.h"
#include "game/avatar/ClothingMaterial.h"
#include "game/catalogue/ResTable.h"
#include "game/room/DecorationItem.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/protocol/messages/KessaHousePack.h"
#include "game/scenes/PresentDetailScene.h"
#include "tests/game/avatar/AvatarFixture.h"
#include "tests/support/LoopbackServer.h"

#include <string>
#include <vector>

namespace {

using lumicot::test::stepFrames;
using lumicot::test::tap;

// Drives the prize detail screen directly, handing it server replies as events or stored objects,
// and checks what it shows, sends and opens. For the purchase test, recordFrame is registered as
// the sender and copies each outgoing frame into this static list, from which purchaseOf unpacks
// the request so that purchase IDs can be compared. Most tests give the screen a prize list made
// by box; the last one instead builds a stack of scenes and looks at what the open button leaves
// of it.
std::vector<std::string>& sentFrames()
{
    static std::vector<std::string> frames;
    return frames;
}

// The frame is binary and may contain zero bytes, so it is copied by its length and not as a C
// string.
void recordFrame(const char* frame, uint32_t length, int32_t)
{
    sentFrames().emplace_back(frame, length);
}

// The purchase a sent frame carries (after its 24-byte header).
KessaHouse::C2S_BuyLottery purchaseOf(const std::string& frame)
{
    KessaHouse::C2S_BuyLottery request;
    // The frame must hold at least its 24 header bytes, because the subtraction is unsigned and
    // would wrap round for a shorter one. A frame of 60 bytes leaves 36 to unpack.
    uint32_t length = uint32_t(frame.size() - 24);
    EXPECT_EQ(KessaHouse::unpack(frame.data() + 24, length, request), 0);
    return request;
}

class PresentDetailTest : public AvatarFixture {
protected:
    void TearDown() override
    {
        // The current toast is reached through a static accessor and not through the test's scene,
        // so it is dismissed here to keep it from showing up in the next test.
        Toast::dismiss();
        AvatarFixture::TearDown();
    }
    // Each pair is an item ID and the flag that marks the prize as owned. The box ID of 1 is the
    // one the purchase test expects to find in the sent request.
    static KessaHouse::stLotteryItem box(std::vector<std::pair<int, bool>> prizes)
    {
        KessaHouse::stLotteryItem item;
        item.boxId = 1;
        item.price = 100;
        for (auto [id, flag] : prizes) {
            KessaHouse::stLotteryPrize prize;
            prize.itemId = id;
            prize.flag = flag;
            item.prizes.push_back(prize);
        }
        return item;
    }
};

TEST_F(PresentDetailTest, EveryPrizeOwnedShowsTheToastAndAsksNothing)
{
    engine::Scene* scene = engine::Scene::create();
    PresentDetailScene* detail = PresentDetailScene::create();
    ASSERT_NE(detail, nullptr);
    detail->setLotteryItem(box({{100600006, true}, {100710004, true}}));
    scene->addChild(detail);
    engine::Director::getInstance()->runWithScene(scene);
    stepFrames(2);
    detail->buy();
    ASSERT_NE(Toast::current(), nullptr);
    EXPECT_EQ(Toast::current()->getLabel()->getString(), "您已拥有了全部物品，有钱也不能太任性哦~");
    EXPECT_FALSE(detail->getIndicator()->isAnimating()) << "no request is waited for";
    // No recorder is registered in this test, so the captured log is searched for the buy method's
    // name instead.
    EXPECT_EQ(logged.find("PresentDetailScene::buy"), std::string::npos) << "nothing was sent";
}

TEST_F(PresentDetailTest, WinningMarksTheFirstMatchingPrize)
{
    engine::Scene* scene = engine::Scene::create();
    PresentDetailScene* detail = PresentDetailScene::create();
    ASSERT_NE(detail, nullptr);
    detail->setLotteryItem(box({{100600006, false}, {100710004, false}, {99999999, false}}));
    scene->addChild(detail);
    engine::Director::getInstance()->runWithScene(scene);
    stepFrames(2);
    KessaHouse::stLotteryPrize prize;
    prize.itemId = 100710004;
    // The won prize carries nothing but its ID, so the match can only be by ID: the second entry
    // is flagged and the first stays as it was.
    detail->selectLottery(prize);
    EXPECT_FALSE(detail->getLotteryItem().prizes[0].flag);
    EXPECT_TRUE(detail->getLotteryItem().prizes[1].flag);

    // A prize unknown to the catalogue: the dialog has neither picture nor name.
    KessaHouse::stLotteryPrize unknown;
    unknown.itemId = 99999999;
    detail->animateBuyLottery(unknown);
    ASSERT_NE(detail->getPrizeName(), nullptr);
    EXPECT_EQ(detail->getPrizeName()->getString(), "") << "not the layout's sample text";
    ASSERT_NE(detail->getPrizePicture(), nullptr);
    EXPECT_FALSE(detail->getPrizePicture()->isVisible());
    // Thirty frames of 1/24 second make 1.25 seconds, and the shine's one action must still be
    // running after them.
    stepFrames(30, 1.0f / 24);
    EXPECT_EQ(detail->getShine()->getNumberOfRunningActions(), 1u) << "the shine turns";
    detail->stopAnimation();
    EXPECT_EQ(detail->getShine()->getNumberOfRunningActions(), 0u);
}

// A purchase whose reply is lost (a host failure after the send) is retried under the same
// purchase ID, which the server answers without a second charge; the next press of the buy
// button is a purchase of its own.
TEST_F(PresentDetailTest, ARetryKeepsThePurchaseIdAndANewPressMakesANewOne)
{
    // The list is static and keeps its frames between tests; older ones would shift the indexes 0,
    // 1 and 2 used below.
    sentFrames().clear();
    SocketProxy::getInstance()->registerCallback(&recordFrame);
    engine::Scene* scene = engine::Scene::create();
    PresentDetailScene* detail = PresentDetailScene::create();
    ASSERT_NE(detail, nullptr);
    detail->setLotteryItem(box({{100600006, false}, {100710004, false}}));
    scene->addChild(detail);
    engine::Director::getInstance()->runWithScene(scene);
    stepFrames(2);

    // Reports the purchase as failed and pumps until the retry panel shows. The outcome of the
    // wait is not returned, so the panel's visibility is asserted separately after the first call.
    auto lostReply = [&] {
        ResponseInfo info;
        info.result = -1;
        info.errorCode = 527;
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_BUY_LOTTERY, &info);
        testing_support::pumpUntil([&] { return detail->getRetryPanel()->isVisible(); });
        stepFrames(1);
    };
    detail->buy();
    ASSERT_EQ(sentFrames().size(), 1u);
    const KessaHouse::C2S_BuyLottery first = purchaseOf(sentFrames()[0]);
    EXPECT_EQ(first.boxId, 1);
    // A zero ID has to be ruled out here, as two frames that both left it unset would pass the
    // equality check after the retry.
    EXPECT_NE(first.purchaseId, 0);
    lostReply();
    ASSERT_TRUE(detail->getRetryPanel()->isVisible());
    engine::ui::Widget* retry = detail->getRetryPanel()->seekWidgetByTag(296);
    ASSERT_NE(retry, nullptr);
    const engine::Size size = retry->getContentSize();
    lumicot::test::tap(retry->convertToWorldSpace({size.width / 2, size.height / 2}));
    stepFrames(1);
    ASSERT_EQ(sentFrames().size(), 2u) << "the retry button sends again";
    EXPECT_EQ(purchaseOf(sentFrames()[1]).purchaseId, first.purchaseId);
    lostReply();

    // The retry has failed as well, so no request is pending at this point. The three frames
    // therefore carry the IDs A, A and B: the retry repeats the first, and this new press gets its
    // own.
    detail->buy();
    ASSERT_EQ(sentFrames().size(), 3u);
    const int64_t next = purchaseOf(sentFrames()[2]).purchaseId;
    EXPECT_NE(next, 0);
    EXPECT_NE(next, first.purchaseId);
    SocketProxy::getInstance()->registerCallback(nullptr);
}

} // namespace

// The win dialog's open button leaves both gift screens at once (pop to the home scene) and
// opens the editor that holds the prize, on the prize's category; a prize the catalogue does not
// know opens nothing.
TEST_F(PresentDetailTest, TheOpenButtonReplacesTheGiftScreensWithThePrizesEditor)
{
    struct Row {
        int prize;
        const char* opens; // "editor", "closet" or nothing
    };
    for (const Row& row : {Row{100710004, "editor"}, Row{210100001, "closet"}, Row{99999999, nullptr}}) {
        SCOPED_TRACE(row.prize);
        std::vector<std::string> opened;
        // Held here: the hooks hand them out after the frames have drained the autorelease pool.
        engine::RefPtr<engine::Scene> editor = engine::Scene::create();
        engine::RefPtr<engine::Scene> closet = engine::Scene::create();
        screenHooks().createDecorationEditor = [&](bool withInventory) {
            opened.push_back(withInventory ? "editor with inventory" : "editor");
            return editor.get();
        };
        screenHooks().createCloset = [&] {
            opened.push_back("closet");
            return closet.get();
        };
        engine::Director* director = engine::Director::getInstance();
        // Popping to the root needs a running scene, so one is started if there is none. Later
        // rows find the stack of the row before, such as home and editor, and the pop cuts it back
        // to home.
        if (!director->getRunningScene()) director->runWithScene(engine::Scene::create());
        director->popToRootScene();
        engine::Scene* home = director->getSceneStack().front();
        director->pushScene(engine::Scene::create()); // the gift-box screen
        engine::Scene* scene = engine::Scene::create();
        PresentDetailScene* detail = PresentDetailScene::create();
        ASSERT_NE(detail, nullptr);
        scene->addChild(detail);
        // The stack is now home, gift box and detail. It must still have these three scenes after
        // an unknown prize, and only home and the new screen after a known one.
        director->pushScene(scene);
        stepFrames(2);

        KessaHouse::S2C_BuyLottery reply;
        reply.prize.itemId = row.prize;
        // The open button takes its prize from the last reply kept in the character manager, so
        // the reply is stored before the tap. The dialog is made visible by hand because no
        // purchase runs here.
        CharacterManager::getInstance()->setLastLotteryReply(reply);
        detail->getWinDialog()->setVisible(true);
        engine::ui::Widget* open = detail->getWinDialog()->seekWidgetByTag(212);
        ASSERT_NE(open, nullptr);
        const engine::Size size = open->getContentSize();
        tap(open->convertToWorldSpace({size.width / 2, size.height / 2}));
        stepFrames(2);

        const std::vector<engine::Scene*> stack = director->getSceneStack();
        if (!row.opens) {
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(stack.size(), 3u) << "nothing happens";
        } else if (std::string(row.opens) == "editor") {
            EXPECT_EQ(opened, std::vector<std::string>{"editor with inventory"});
            EXPECT_EQ(stack, (std::vector<engine::Scene*>{home, editor.get()}));
            // The expected category is looked up in the catalogue by the prize's ID, so the check
            // holds even if the content files move the item to another category.
            EXPECT_EQ(CharacterManager::getInstance()->getDecorationEditorCategory(),
                      ResTable::getInstance()->getDecorationItemById(row.prize)->getCategoryId());
        } else {
            EXPECT_EQ(opened, std::vector<std::string>{"closet"});
            EXPECT_EQ(stack, (std::vector<engine::Scene*>{home, closet.get()}));
            EXPECT_EQ(CharacterManager::getInstance()->getClosetCategory(),
                      ResTable::getInstance()->getClothItemById(row.prize)->getCategoryId());
        }
        // The hooks refer to this pass's own list and scenes, which end with the loop body, so
        // they must be reset before the next row.
        resetScreenHooks();
    }
}
