// The detail screen without a server: every prize owned means no request and the toast; a win
// marks the first matching prize; a prize the catalogue does not know shows no name.
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/label/Label.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/Toast.h"
#include "game/scenes/PresentDetailScene.h"
#include "tests/game/avatar/AvatarFixture.h"

namespace {

using lumicot::test::stepFrames;

class PresentDetailTest : public AvatarFixture {
protected:
    void TearDown() override
    {
        Toast::dismiss();
        AvatarFixture::TearDown();
    }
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
    stepFrames(30, 1.0f / 24);
    EXPECT_EQ(detail->getShine()->getNumberOfRunningActions(), 1u) << "the shine turns";
    detail->stopAnimation();
    EXPECT_EQ(detail->getShine()->getNumberOfRunningActions(), 0u);
}

} // namespace
