// Card taps against packages served by a loopback HTTP server: a served item comes down once
// and is added, a served suit comes down and opens its preview, and a preview cancelled after
// edits leaves the room scene showing exactly the room content.
#include "game/editors/DecoSuitScene.h"
#include "tests/game/editors/DecoSceneFixture.h"
#include "tests/game/editors/SentRoomSnapshot.h"
#include "tests/game/editors/SuitPreviewWorld.h"

#include <algorithm>
#include <memory>

namespace {

using namespace decotest;
using suittest::SuitPreviewWorld;

constexpr int kServedPlant = 100400007; // on the served list only, a 1 × 1 plant
constexpr const char* kPlantPackage = "100400007";

class DecoSceneCardTest : public DecoSceneTest {
protected:
    void TearDown() override
    {
        // The editor and its preview hold catalogue records: they go before the served lists.
        lumicot::test::resetDirector();
        world_.reset();
        DecoSceneTest::TearDown();
    }
    // The served lists as the device's lists, their packages on the loopback server, the
    // starter room as the room content.
    SuitPreviewWorld& world()
    {
        if (!world_) world_ = std::make_unique<SuitPreviewWorld>();
        return *world_;
    }
    static DecoSuitScene* runningPreview()
    {
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        if (!running) return nullptr;
        for (engine::Node* child : running->getChildren())
            if (auto* preview = dynamic_cast<DecoSuitScene*>(child)) return preview;
        return nullptr;
    }
    static bool settle(const std::function<bool()>& done) { return SuitPreviewWorld::settle(done); }

    std::unique_ptr<SuitPreviewWorld> world_;
};

TEST_F(DecoSceneCardTest, AServedItemIsDownloadedOnceAndAddedSelected)
{
    SuitPreviewWorld& w = world();
    MaterialBase* plant = ResTable::getInstance()->getDecorationMaterialById(kServedPlant);
    ASSERT_NE(plant, nullptr) << "the served list names it";
    ASSERT_FALSE(plant->hasDownLoaded());
    DecoScene* editor = open(true);
    ASSERT_NE(editor, nullptr);
    editor->reloadData(materials({kServedPlant}));
    stepFrames(1);
    const std::size_t before = DecorationManager::getInstance()->getRoomItems().size();
    w.hold(kPlantPackage); // the answer waits until the checks below have run
    tapNode(editor->cardButton(0));
    EXPECT_TRUE(editor->isBusy()) << "busy while the package comes down";
    EXPECT_EQ(DecorationManager::getInstance()->getRoomItems().size(), before) << "nothing added before it is here";
    w.release(kPlantPackage);
    ASSERT_TRUE(settle([&] { return !editor->isBusy() && editor->getSelectedSprite() != nullptr; }));
    EXPECT_EQ(w.order(), std::vector<std::string>{kPlantPackage}) << "one download";
    EXPECT_TRUE(plant->hasDownLoaded());
    EXPECT_EQ(editor->getSelectedSprite()->getDecorationId(), kServedPlant);
    EXPECT_EQ(countOf(kServedPlant), 1);
    EXPECT_EQ(DecorationManager::getInstance()->getRoomItems().size(), before + 1);
    EXPECT_NE(toastText(), DecoScene::kTextDownloadFailed);
    stepFrames(2);
    EXPECT_FALSE(editor->getWidget(DecoScene::kInventoryTag)->isVisible()) << "the panel closes for the new item";
    editor->scrollLayerClicked({}, {});
    EXPECT_TRUE(consistent(editor));
    EXPECT_TRUE(roomSceneFollowsContent(editor));
}

TEST_F(DecoSceneCardTest, AServedSuitIsDownloadedAndOpensItsPreview)
{
    SuitPreviewWorld& w = world();
    MaterialBase* suit = ResTable::getInstance()->getDecorationMaterialById(suittest::kServedSuit);
    ASSERT_NE(suit, nullptr);
    ASSERT_TRUE(suit->isSuit());
    ASSERT_FALSE(suit->hasDownLoaded());
    DecoScene* editor = open(true);
    ASSERT_NE(editor, nullptr);
    const auto contentBefore = suittest::describeItems(DecorationManager::getInstance()->getRoomItems());
    editor->reloadData(materials({suittest::kServedSuit}));
    stepFrames(1);
    const std::string suitPackage = std::to_string(suittest::kServedSuit);
    w.hold(suitPackage);
    tapNode(editor->cardButton(0));
    EXPECT_TRUE(editor->isBusy());
    EXPECT_EQ(runningPreview(), nullptr) << "not before its package is here";
    w.release(suitPackage);
    ASSERT_TRUE(settle([&] { return runningPreview() != nullptr; })) << "the downloaded suit pushes the preview";
    DecoSuitScene* preview = runningPreview();
    EXPECT_FALSE(editor->isBusy());
    ASSERT_NE(preview->getSuit(), nullptr);
    EXPECT_EQ(preview->getSuit()->getId(), suittest::kServedSuit);
    EXPECT_EQ(preview->getSuitDelegate(), static_cast<DecoSuitSceneDelegate*>(editor));
    // Its members come down after the suit's own package.
    ASSERT_TRUE(settle([&] { return preview->getButtonPanel()->isVisible(); }));
    std::vector<std::string> expected{std::to_string(suittest::kServedSuit)};
    expected.insert(expected.end(), suittest::kServedMembers.begin(), suittest::kServedMembers.end());
    EXPECT_EQ(w.order(), expected);
    EXPECT_EQ(suittest::describeItems(DecorationManager::getInstance()->getRoomItems()), contentBefore)
        << "nothing applied yet";
}

// Mend of the drift between the shown room and the content: an addition and a deletion, then a
// packaged suit previewed and cancelled.
TEST_F(DecoSceneCardTest, AddDeletePreviewCancelShowsTheRoomContent)
{
    DecoScene* editor = open();
    ASSERT_NE(editor, nullptr);
    editor->scrollLayerClicked({}, {});
    auto* stool = dynamic_cast<DecorationItem*>(ResTable::getInstance()->getDecorationMaterialById(kStool));
    ASSERT_TRUE(editor->addDecorationItemToRoom(stool));
    stepFrames(2);
    editor->scrollLayerClicked({}, {});
    ASSERT_EQ(countOf(kStool), 1) << "the stool found a place in the middle";
    // The lamp deleted with the ring.
    const engine::Vec2 lamp = point("item", {std::to_string(kFloorLamp), "0"});
    lumicot::test::touchBegin(lamp);
    stepFrames(1);
    lumicot::test::touchEnd(lamp);
    stepFrames(2);
    ASSERT_NE(editor->getSelectedSprite(), nullptr);
    ASSERT_EQ(editor->getSelectedSprite()->getDecorationId(), kFloorLamp);
    tapNode(editor->getCircleMenu()->getButton(CircleMenuButtonDelete));
    ASSERT_EQ(countOf(kFloorLamp), 0);
    const auto content = suittest::describeItems(DecorationManager::getInstance()->getRoomItems());

    const DecoScene::MaterialList suits = editor->decoItemsWithCategory(10);
    ASSERT_FALSE(suits.empty());
    ASSERT_TRUE(suits.front()->hasDownLoaded()) << "a packaged suit";
    editor->openInventoryButtonClicked(nullptr, engine::ui::Widget::TouchEventType::ENDED);
    editor->reloadData({suits.front()});
    stepFrames(1);
    tapNode(editor->cardButton(0));
    ASSERT_TRUE(settle([] {
        DecoSuitScene* preview = runningPreview();
        return preview && preview->getButtonPanel()->isVisible() && !engine::Director::getInstance()->isInTransition();
    }));
    tapNode(runningPreview()->getCancelButton());
    ASSERT_TRUE(settle([&] {
        return DecoScene::fromScene(engine::Director::getInstance()->getRunningScene()) == editor &&
               !engine::Director::getInstance()->isInTransition();
    })) << "cancel goes back to the editor";
    stepFrames(2);

    EXPECT_EQ(suittest::describeItems(DecorationManager::getInstance()->getRoomItems()), content);
    EXPECT_TRUE(roomSceneFollowsContent(editor));
    EXPECT_EQ(spriteOf(editor, kFloorLamp), nullptr) << "the deleted lamp stays gone from the screen";
    EXPECT_NE(spriteOf(editor, kStool), nullptr) << "the added stool is still shown";
    EXPECT_TRUE(consistent(editor));
}

// A decoration left over the bed when a suit card is tapped is back at its start before the
// preview's push writes the room back, and a save after the preview sends it there.
TEST_F(DecoSceneCardTest, ADecorationLeftOnABlockedPlaceIsBackAtItsStartWhenASuitCardIsTapped)
{
    SocketProxy::getInstance()->registerCallback(&snapshotOnSend);
    contentWhenSent().clear();
    DecoScene* editor = open();
    ASSERT_NE(editor, nullptr);
    editor->scrollLayerClicked({}, {});
    RoomDecorationItem::Position start;
    ASSERT_NO_FATAL_FAILURE(dragLampOntoBed(editor, start));
    // The room stays touchable under the open panel: it is opened over the lamp by hand.
    editor->getWidget(DecoScene::kInventoryTag)->setVisible(true);
    const DecoScene::MaterialList suits = editor->decoItemsWithCategory(10);
    ASSERT_FALSE(suits.empty());
    ASSERT_TRUE(suits.front()->hasDownLoaded());
    editor->reloadData({suits.front()});
    stepFrames(1);
    tapNode(editor->cardButton(0));
    EXPECT_EQ(itemOf(kFloorLamp)->getPosition().x, start.x);
    EXPECT_EQ(itemOf(kFloorLamp)->getPosition().y, start.y);
    ASSERT_TRUE(settle([] {
        DecoSuitScene* preview = runningPreview();
        return preview && preview->getButtonPanel()->isVisible() && !engine::Director::getInstance()->isInTransition();
    }));
    tapNode(runningPreview()->getCancelButton());
    ASSERT_TRUE(settle([&] {
        return DecoScene::fromScene(engine::Director::getInstance()->getRunningScene()) == editor &&
               !engine::Director::getInstance()->isInTransition();
    }));
    stepFrames(2);
    EXPECT_TRUE(consistent(editor));
    DecorationSprite* shown = spriteOf(editor, kFloorLamp);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getObjectTileOrigin().x, start.x);
    EXPECT_EQ(shown->getObjectTileOrigin().y, start.y);

    // Something to save: the landscape painting deleted with the ring, the panel closed first.
    EXPECT_TRUE(editor->getWidget(DecoScene::kInventoryTag)->isVisible()) << "cancel leaves the panel as it was";
    tapNode(editor->getWidget(DecoScene::kCloseInventoryTag));
    constexpr int kPainting = 100710001;
    const engine::Vec2 painting = point("item", {std::to_string(kPainting), "0"});
    lumicot::test::touchBegin(painting);
    stepFrames(1);
    lumicot::test::touchEnd(painting);
    stepFrames(2);
    ASSERT_NE(editor->getSelectedSprite(), nullptr);
    ASSERT_EQ(editor->getSelectedSprite()->getDecorationId(), kPainting);
    tapNode(editor->getCircleMenu()->getButton(CircleMenuButtonDelete));
    editor->scrollLayerClicked({}, {});
    tapNode(editor->getWidget(DecoScene::kSaveTag));
    ASSERT_EQ(roomtest::sentCommands(), std::vector<int32_t>{kUpdateRoomCommand}) << toastText();
    const auto sent = contentWhenSent();
    const std::string lampAtStart = suittest::describeItems({engine::RefPtr<RoomDecorationItem>(
        RoomDecorationItem::create(kFloorLamp, -1, Rotation0, start))})[0];
    EXPECT_EQ(std::count(sent.begin(), sent.end(), lampAtStart), 1) << "the saved room has the lamp at its start";
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [&](const std::string& s) { return s.rfind(std::to_string(kPainting) + " ", 0) == 0; }), 0);
    EXPECT_TRUE(consistent(editor));
}

} // namespace
