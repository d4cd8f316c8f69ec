// The player's avatar in the real starter room: walks, furniture, markers and depth updates.
#include "engine/audio/AudioPlayer.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/scene/Director.h"
#include "game/app/AudioEngine.h"
#include "engine/scene/Scene.h"
#include "game/avatar/AvatarLog.h"
#include "game/avatar/CharacterAI.h"
#include "game/avatar/CharacterManager.h"
#include "game/avatar/CharacterRoomActions.h"
#include "game/room/ScrollMapScene.h"
#include "tests/game/room/RoomSceneFixture.h"

namespace {

using lumicot::test::stepFrames;
using roomtest::CatalogueOn;

constexpr int kBed = 100210001;   // rotation 90 at (9, 9) in the starter room
constexpr int kSofa = 100220002;  // rotation 0 at (9, 15)
// The starter room tests fetch the bed and sofa by id from the loaded room, while the bath test
// places this one itself with addSprite.
constexpr int kBath = 100250001;

// Hands the map DecorationManager's current items, so whatever SetUp loads with loadVisitRoom is
// what loadRoomItems returns.
class StarterRoom : public ScrollMapScene {
public:
    static StarterRoom* create(const engine::Size& size) { return engine::createAutoreleased<StarterRoom>(size); }
    RoomItemList loadRoomItems() override { return DecorationManager::getInstance()->getRoomItems(); }
};

// Runs the real room, avatar and actions object together. A test starts something, moves time on
// with stepFrames, then reads the avatar's tile, motion state and the count of depth updates in
// progress. That count has to be back at 0 once a walk has ended.
class CharacterRoomActionsTest : public lumicot::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        catalogue_ = std::make_unique<CatalogueOn>(std::string(LUMICOT_SOURCE_DIR) + "/content/");
        avatar::resetFaultLog();
        // Drops any manager left from an earlier test, so uid 5 is added to a fresh one.
        CharacterManager::destroyInstance();
        DecorationManager::getInstance()->loadVisitRoom();
        scene_ = engine::Scene::create();
        room_ = StarterRoom::create({2000, 1000});
        // A fatal assert here ends SetUp and skips the test body, but TearDown still runs, so
        // TearDown has to cope with members that are still null.
        ASSERT_TRUE(room_);
        scene_->addChild(room_);
        engine::Director::getInstance()->runWithScene(scene_);
        stepFrames(1);
        room_->getIsometricScene()->reloadData(DecorationManager::getInstance()->getRoomItems());
        KessaHouse::Protocol_RoleInfo role;
        role.uid = 5;
        role.gender = 0;
        CharacterManager::getInstance()->addCharacterModel(role);
        // The id has to match role.uid above, or the lookup has no character to return.
        player_ = CharacterManager::getInstance()->getCharacterByID(5, "host");
        ASSERT_TRUE(player_);
        actions_ = CharacterRoomActions::create(room_, player_);
        // The actions object converts the tile to a point, so it must exist before the avatar is
        // placed. Several tests rely on (12, 22) as the starting tile.
        player_->setPosition(actions_->pointOfTile({12, 22}));
        room_->getIsometricScene()->addChildToObjectsLayer(player_);
    }
    // References go first, then the singletons, then the base fixture, and the catalogue stays in
    // place until all of that is done. SetUp does not reset CharacterAI, so destroying it here
    // keeps the idle walk's driver out of the next test.
    void TearDown() override
    {
        actions_ = nullptr;
        player_ = nullptr;
        room_ = nullptr;
        scene_ = nullptr;
        CharacterAI::destroyInstance();
        CharacterManager::destroyInstance();
        EngineTest::TearDown();
        catalogue_.reset();
    }

    engine::Vec2 tileOfPlayer() const { return actions_->tileAt(player_->getPosition(), true); }
    // Returns the first sprite with this id, or null when the room has none, so callers assert on
    // the result before using it.
    DecorationSprite* sprite(int id)
    {
        auto list = room_->getIsometricScene()->getObjectsChildrenByID(id);
        return list.empty() ? nullptr : list.front();
    }
    // Starts the walk action directly on the avatar, without going through walkPlayerTo. It only
    // begins the walk: the avatar moves as the test steps frames.
    void walkTo(const engine::Vec2& tile)
    {
        player_->startAction(actions_->characterWalkAction(player_, actions_->pointOfTile(tile), true), true);
    }

    std::unique_ptr<CatalogueOn> catalogue_;
    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<StarterRoom> room_;
    engine::RefPtr<Character> player_;
    engine::RefPtr<CharacterRoomActions> actions_;
};

TEST_F(CharacterRoomActionsTest, ATapWalkReachesItsTileAndEndsStanding)
{
    auto backend = std::make_unique<engine::RecordingAudioBackend>();
    // The move below gives the backend to the audio player, so this raw pointer may be used only
    // while that backend is installed.
    engine::RecordingAudioBackend* recorder = backend.get();
    engine::AudioPlayer::getInstance()->setBackend(std::move(backend));
    AudioEngine::getInstance()->setEnabled(true);
    ASSERT_EQ(tileOfPlayer(), engine::Vec2(12, 22));
    walkTo({16, 17});
    // the walking sound loops while the avatar walks
    ASSERT_EQ(recorder->playingEffects().size(), 1u);
    EXPECT_NE(recorder->playingEffects().begin()->second.path.find("effect_walk.mp3"), std::string::npos);
    EXPECT_EQ(player_->getMotionState(), "walk");
    // One walk holds one depth update, taken as soon as it starts and given back on arrival.
    EXPECT_EQ(actions_->getZOrderUpdateCount(), 1);
    ASSERT_TRUE(actions_->getPointClick());
    EXPECT_TRUE(actions_->getPointClick()->isVisible());
    // 200 frames of 0.05 s are 10 s, enough for the whole walk from (12, 22) to (16, 17).
    stepFrames(200, 0.05f);
    EXPECT_EQ(tileOfPlayer(), engine::Vec2(16, 17));
    EXPECT_EQ(player_->getMotionState(), "stand");
    EXPECT_EQ(actions_->getZOrderUpdateCount(), 0);
    EXPECT_FALSE(actions_->getPointClick()->isVisible());
    EXPECT_TRUE(recorder->playingEffects().empty());
    // the last steps went up the screen: the back view shows
    EXPECT_FALSE(player_->isFront());
    // the marker is reused
    Effect* marker = actions_->getPointClick();
    walkTo({12, 22});
    EXPECT_EQ(actions_->getPointClick(), marker);
    EXPECT_TRUE(marker->isVisible());
    // The second walk is still under way here, so the recorder must not be read after this swap.
    engine::AudioPlayer::getInstance()->setBackend(std::make_unique<engine::RecordingAudioBackend>());
}

TEST_F(CharacterRoomActionsTest, ASecondTapStartsFromWhereTheAvatarIs)
{
    walkTo({16, 17});
    stepFrames(10, 0.05f);
    // Taken after 10 frames of 0.05 s, half a second into the first walk, when the avatar has left
    // its starting tile but not finished.
    const engine::Vec2 midway = player_->getPosition();
    EXPECT_NE(midway, actions_->pointOfTile({12, 22}));
    walkTo({10, 20});
    // The first walk's update may still be counted next to the new one, so up to 2 is accepted
    // here; the count must still drop to 0 at the end.
    EXPECT_LE(actions_->getZOrderUpdateCount(), 2);
    stepFrames(1, 0.01f);
    // After only 0.01 s the avatar must be within 6 points of where it was interrupted. A jump
    // back to the first walk's start or on to its end would show up here.
    EXPECT_NEAR((player_->getPosition() - midway).length(), 0, 6);
    stepFrames(200, 0.05f);
    EXPECT_EQ(tileOfPlayer(), engine::Vec2(10, 20));
    EXPECT_EQ(actions_->getZOrderUpdateCount(), 0);
}

TEST_F(CharacterRoomActionsTest, OffTheFloorOnlyStands)
{
    EXPECT_TRUE(actions_->characterWalkAction(player_, {-500, -500}, true).empty());
    // Forced to "walk" first, so that "stand" below can only come from starting the empty action
    // list.
    player_->setMotionState("walk");
    player_->startAction(actions_->characterWalkAction(player_, {-500, -500}, true), true);
    stepFrames(2, 0.05f);
    EXPECT_EQ(player_->getMotionState(), "stand");
    EXPECT_EQ(tileOfPlayer(), engine::Vec2(12, 22));
    EXPECT_EQ(actions_->getZOrderUpdateCount(), 0);
}

TEST_F(CharacterRoomActionsTest, AnOccupiedTargetMovesToTheClosestEmptyTile)
{
    DecorationSprite* bed = sprite(kBed);
    ASSERT_TRUE(bed);
    // One tile in from the bed's origin on both axes, which puts the target inside its footprint.
    const engine::Vec2 onBed = bed->getObjectTileOrigin() + engine::Vec2(1, 1);
    walkTo(onBed);
    stepFrames(300, 0.05f);
    const engine::Vec2 tile = tileOfPlayer();
    EXPECT_NE(tile, onBed);
    // Tag 0 stands for a tile with no furniture on it.
    EXPECT_EQ(room_->getTileMapTag(tile, true), 0);
}

TEST_F(CharacterRoomActionsTest, SittingOnTheSofaAndGettingUp)
{
    DecorationSprite* sofa = sprite(kSofa);
    ASSERT_TRUE(sofa);
    actions_->onDecorationSpriteClicked(sofa, sofa->getPosition());
    ASSERT_TRUE(actions_->getMarkClick());
    EXPECT_TRUE(actions_->getMarkClick()->isVisible());
    // 15 s covers both the walk to the sofa and the change into the sitting state.
    stepFrames(300, 0.05f);
    ASSERT_TRUE(actions_->isBusy());
    EXPECT_EQ(actions_->getActivitySprite(), sofa);
    EXPECT_EQ(player_->getMotionState(), "sit01");
    // While seated the avatar hangs under another parent than the objects layer; getting up has to
    // put it back.
    EXPECT_NE(player_->getParent(), room_->getIsometricScene()->getObjectsLayer());
    EXPECT_FALSE(player_->getShadow()->isVisible());
    // rotation 0: the mirrored front view, facing the lower right as the sofa does
    EXPECT_TRUE(player_->isLeft());
    EXPECT_TRUE(player_->isFront());
    // Read while still seated, because this is the point the avatar must return to when it gets
    // up.
    const engine::Vec2 remembered = actions_->getRememberedPosition();
    // a second tap on the same sofa does nothing
    actions_->onDecorationSpriteClicked(sofa, sofa->getPosition());
    EXPECT_TRUE(actions_->isBusy());
    // a floor tap gets up where it sat down and walks off
    actions_->walkPlayerTo(actions_->pointOfTile({13, 20}));
    // No frame has been stepped since the tap, so getting up, changing parent and showing the
    // shadow all happen inside walkPlayerTo itself.
    EXPECT_FALSE(actions_->isBusy());
    EXPECT_EQ(player_->getParent(), room_->getIsometricScene()->getObjectsLayer());
    EXPECT_TRUE(player_->getShadow()->isVisible());
    // A step of 1 ms leaves the new walk almost no time to move, so the position still shows where
    // the avatar got up.
    stepFrames(1, 0.001f);
    EXPECT_NEAR((player_->getPosition() - remembered).length(), 0, 4);
    stepFrames(300, 0.05f);
    EXPECT_EQ(tileOfPlayer(), engine::Vec2(13, 20));
}

TEST_F(CharacterRoomActionsTest, TheBathUndressesAndRedresses)
{
    auto bath = RoomDecorationItem::create(kBath, -1, Rotation0, {14, 12, 0});
    DecorationSprite* tub = room_->getIsometricScene()->addSprite(bath);
    ASSERT_TRUE(tub);
    actions_->onDecorationSpriteClicked(tub, tub->getPosition());
    stepFrames(300, 0.05f);
    ASSERT_TRUE(actions_->isBusy());
    EXPECT_EQ(player_->getMotionState(), "jumpwash");
    EXPECT_TRUE(player_->isTakeOff());
    // Ends the bath at once: clothes, busy flag and motion state are checked without stepping a
    // frame.
    actions_->restoreAllCharaterState();
    EXPECT_FALSE(player_->isTakeOff());
    EXPECT_FALSE(actions_->isBusy());
    EXPECT_EQ(player_->getMotionState(), "stand");
}

TEST_F(CharacterRoomActionsTest, DepthUpdatesOrderTheAvatarAmongTheFurniture)
{
    DecorationSprite* sofa = sprite(kSofa);
    ASSERT_TRUE(sofa);
    // Measured in tiles. With a rect starting at (9, 15), the first position below is tile (9,
    // 14), one row nearer the walls.
    const engine::Rect box = sofa->getObjectTileRect();
    // behind the sofa (nearer the walls), then in front of it (nearer the viewer)
    player_->setPosition(actions_->pointOfTile({box.getMinX(), box.getMinY() - 1}));
    // No walk is running to refresh the depth, so the test asks for it after each move.
    actions_->updateZOrder();
    EXPECT_LT(player_->getLocalZOrder(), sofa->getLocalZOrder());
    EXPECT_EQ(player_->getObjectTileOrigin(), engine::Vec2(box.getMinX(), box.getMinY() - 1));
    // getMaxX is the origin plus the width, the first column past the sofa, so the avatar stands
    // beside it and not on it.
    player_->setPosition(actions_->pointOfTile({box.getMaxX(), box.getMinY()}));
    actions_->updateZOrder();
    EXPECT_GT(player_->getLocalZOrder(), sofa->getLocalZOrder());
}

TEST_F(CharacterRoomActionsTest, TheIdleWalkRestartsTheDriver)
{
    // A fixed seed makes the rolls repeat from run to run; the walk expected below depends on it.
    CharacterAI::setRandomSeed(3);
    actions_->setWalkCallback();
    CharacterAI* ai = CharacterAI::getInstance();
    ai->addCharacter(player_);
    // the driver rolls every 8 s; a roll of "walk" stops it and walks to a random point (many
    // of them off the floor, which walk nowhere and restart the driver at once)
    bool walked = false;
    // At most 6000 frames of 0.05 s, or 300 s, which leaves room for about 37 rolls. The loop
    // stops on the first real walk.
    for (int i = 0; i < 6000 && !walked; ++i) {
        stepFrames(1, 0.05f);
        // A target off the floor takes no depth update, so a count above 0 means the avatar is
        // really walking.
        walked = actions_->getZOrderUpdateCount() > 0;
    }
    const int walks = walked ? 1 : 0;
    EXPECT_FALSE(ai->isAIRunning());
    EXPECT_EQ(walks, 1);
    // 20 s lets the walk finish, after which the driver must be running again.
    stepFrames(400, 0.05f);
    EXPECT_TRUE(ai->isAIRunning());
    EXPECT_EQ(actions_->getZOrderUpdateCount(), 0);
}

} // namespace
