// The avatar on a sofa and on a bed at the four rotations, drawn in the real room.
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "game/avatar/AvatarLog.h"
#include "game/avatar/CharacterAI.h"
#include "game/avatar/CharacterManager.h"
#include "game/avatar/CharacterRoomActions.h"
#include "game/room/ScrollMapScene.h"
#include "tests/game/room/RoomSceneFixture.h"
#include "tests/support/RenderHarness.h"

#include <filesystem>
#include <map>

namespace {

using lumicot::test::stepFrames;

// Walks an avatar to a sofa and a bed in each of four rotations, then checks its pose, its facing
// and the drawn picture. PlainRoom only makes the scrolling map scene creatable for the test. Each
// round builds a new scene with one piece of furniture, clicks it through CharacterRoomActions and
// steps until the avatar has settled. Only then is a renderer attached and one frame drawn. The
// avatar is found in the picture by the main colour of its hair, taken from the item's own atlas.
class PlainRoom : public ScrollMapScene {
public:
    static PlainRoom* create(const engine::Size& size) { return engine::createAutoreleased<PlainRoom>(size); }
};

class AvatarFurnitureRenderTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The catalogue must be in place before the first character is made, and TearDown lets go
        // of it last, after the characters and the render harness.
        catalogue_ = std::make_unique<roomtest::CatalogueOn>(std::string(LUMICOT_SOURCE_DIR) + "/content/");
        avatar::resetFaultLog();
        CharacterManager::destroyInstance();
        std::filesystem::create_directories(LUMICOT_TEST_OUTPUT);
        KessaHouse::Protocol_RoleInfo role;
        role.uid = 5;
        role.gender = 0;
        CharacterManager::getInstance()->addCharacterModel(role);
    }
    void TearDown() override
    {
        CharacterAI::destroyInstance();
        CharacterManager::destroyInstance();
        RenderTest::TearDown();
        catalogue_.reset();
    }

    // The most frequent opaque colour of a default item's frame.
    static engine::Color4B mainColour(int id, const std::string& bone)
    {
        engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance().getSpriteFrameByName(std::to_string(id) + "_" + bone + ".png");
        engine::RefPtr<engine::Image> atlas = engine::Image::create();
        const std::string file = std::string(LUMICOT_SOURCE_DIR) + "/content/" + std::to_string(id) + "/" +
                                 std::to_string(id) + "_p.png";
        // A missing frame or atlas gives a colour with alpha 0, which a real result never has.
        if (!frame || !atlas->initWithImageFile(file)) return {0, 0, 0, 0};
        const engine::Rect r = frame->getRect();
        std::map<uint32_t, int> counts;
        for (int y = int(r.getMinY()); y < int(r.getMaxY()); ++y) {
            for (int x = int(r.getMinX()); x < int(r.getMaxX()); ++x) {
                // The image holds four bytes per pixel, row by row, so pixel (x, y) starts at 4 *
                // (y * width + x).
                const uint8_t* p = atlas->getData() + 4 * (y * atlas->getWidth() + x);
                // Only fully opaque pixels count, which leaves out soft edges. The three channels
                // are packed into one key: red 0x12, green 0x34 and blue 0x56 make 0x123456.
                if (p[3] == 255) ++counts[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
            }
        }
        uint32_t best = 0;
        int most = 0;
        for (auto [rgb, n] : counts) {
            // The map runs in ascending key order and the comparison is strict, so on a tie the
            // smallest key wins.
            if (n > most) most = n, best = rgb;
        }
        // The casts keep the low eight bits, which undoes the packing: 0x123456 >> 8 is 0x1234,
        // and its low byte is 0x34.
        return {uint8_t(best >> 16), uint8_t(best >> 8), uint8_t(best), 255};
    }

    std::unique_ptr<roomtest::CatalogueOn> catalogue_;
};

TEST_F(AvatarFurnitureRenderTest, OnASofaAndABedAtEveryRotation)
{
    struct Row {
        int id;
        const char* name;
        const char* motion;
    };
    struct Turn {
        DecorationRotation rotation;
        int degrees;
        bool left, front;
    };
    // The four rotations cover the four combinations of left and front, so a facing that ignored
    // the rotation would fail in some row.
    const Turn turns[] = {{Rotation0, 0, true, true}, {Rotation90, 90, false, true},
                          {Rotation180, 180, false, false}, {Rotation270, 270, true, false}};
    for (const Row& row : {Row{100220002, "sofa", "sit01"}, Row{100210001, "bed", "sleep_01"}}) {
        for (const Turn& turn : turns) {
            // Each round starts from a fresh director, so neither the scene nor the renderer of
            // the round before is carried along.
            lumicot::test::resetDirector();
            engine::RefPtr<engine::Scene> scene = engine::Scene::create();
            engine::RefPtr<PlainRoom> room = PlainRoom::create({1136, 640});
            ASSERT_TRUE(room);
            scene->addChild(room);
            engine::Director::getInstance()->runWithScene(scene);
            stepFrames(1);
            IsometricScene* iso = room->getIsometricScene();
            iso->reloadData({RoomDecorationItem::create(row.id, -1, turn.rotation, {15, 14, 0})});
            // Has to stop the test here, because front() on an empty list is undefined.
            ASSERT_EQ(iso->getObjectSprites().size(), 1u) << row.name << " " << turn.degrees;
            DecorationSprite* furniture = iso->getObjectSprites().front();
            engine::RefPtr<Character> player = CharacterManager::getInstance()->getCharacterByID(5, "host");
            engine::RefPtr<CharacterRoomActions> actions = CharacterRoomActions::create(room, player);
            // The avatar starts on a tile away from the furniture, so the click has to make it
            // walk there first.
            player->setPosition(actions->pointOfTile({12, 20}));
            iso->addChildToObjectsLayer(player);
            // The handler is called directly, so no touch has to hit the sprite on the screen.
            actions->onDecorationSpriteClicked(furniture, furniture->getPosition());
            // 300 steps of 0.05 s are 15 s of game time, enough for the walk and for the sitting
            // or lying pose to begin.
            stepFrames(300, 0.05f);
            const std::string what = std::string(row.name) + " " + std::to_string(turn.degrees);
            // The actions object stays busy while the furniture is in use, so an avatar that gave
            // up on the way is caught here.
            ASSERT_TRUE(actions->isBusy()) << what;
            EXPECT_EQ(player->getMotionState(), row.motion) << what;
            EXPECT_EQ(player->isLeft(), turn.left) << what;
            EXPECT_EQ(player->isFront(), turn.front) << what;
            // Stops the motion so that the pose checked above is the one drawn.
            player->setMotionSpeed(0);
            // drawn only now: stepping the walk needs no pictures
            engine::Director::getInstance()->setRenderer(&harness.renderer());
            showFrame(scene);
            EXPECT_TRUE(harness.readBack().saveToFile(std::string(LUMICOT_TEST_OUTPUT) + "/" + row.name + "_" +
                                                      std::to_string(turn.degrees) + ".png"));
            // the avatar's hair (the male default) lies over the furniture: within its width and
            // above its lowest point (a sitting child's head rises above a sofa's back)
            const engine::Color4B top = mainColour(2001, "hair_0");
            // The bounding box is in the parent's coordinates, so it is the parent's transform
            // that takes it to world space.
            const engine::Rect box =
                furniture->getParent()->getNodeToWorldTransform().applyToRect(furniture->getBoundingBox());
            // The area is as wide as the furniture and reaches from its lowest point to the top of
            // the 640 high view. With a lowest point of 200 it is 440 high.
            const engine::Rect world{box.getMinX(), box.getMinY(), box.size.width, 640 - box.getMinY()};
            const int inside = harness.countPixelsNear(world, top, 6);
            const int all = harness.countPixelsNear({0, 0, 1136, 640}, top, 6);
            // Guards the next check, which would also hold as 0 == 0 if no hair had been drawn.
            EXPECT_GT(inside, 10) << what;
            // Equal counts mean that no pixel of the hair colour, within a tolerance of 6, lies
            // outside that area.
            EXPECT_EQ(inside, all) << what << " " << world.origin.x << "," << world.origin.y << " " << world.size.width
                                   << "x" << world.size.height;
        }
    }
}

} // namespace
