// The dressed avatar as a player sees it: presets, both views, two outfits, drawn headless.
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "game/avatar/AvatarLog.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterAI.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "tests/support/BoneScreenRect.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/TempDirectory.h"

#include <filesystem>
#include <map>

namespace {

using lumicot::test::boneRectOnScreen;

const engine::Color4B kBackground{200, 225, 190, 255};
// Outfit A (female): long hair, a dress, boots, a knitted hat. Outfit B (male): short hair,
// a football shirt, shorts, trainers.
const std::vector<int> kOutfitA = {210100002, 210400001, 210500002, 210600002};
const std::vector<int> kOutfitB = {220100001, 220200002, 220300002, 220500001};

// Tests here follow one path: dressed() registers a role with the manager and fetches an avatar of
// it, show() draws a scene and reads the frame back, and countOnBone() and figureBox() then
// measure pixels through the harness. They take no image argument, so a measurement belongs to the
// frame drawn last and must come before the next show().
class AvatarRenderTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        // The old search paths are kept before they are replaced, because FileUtils is shared by
        // the whole process and TearDown puts them back.
        saved_ = files->getSearchPaths();
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        files->setWritablePath(temp_.path());
        // The catalogue is rebuilt only after the search path points at the content folder, so
        // init() runs on a fresh table with that path in force.
        ResTable::destroyInstance();
        ResTable::getInstance()->init();
        avatar::resetFaultLog();
        CharacterManager::destroyInstance();
        std::filesystem::create_directories(LUMICOT_TEST_OUTPUT);
    }
    void TearDown() override
    {
        // The driver and the manager go first, since they work on avatars and on models made from
        // catalogue items; the catalogue itself goes after the base teardown.
        CharacterAI::destroyInstance();
        CharacterManager::destroyInstance();
        RenderTest::TearDown();
        ResTable::destroyInstance();
        engine::FileUtils::getInstance()->setSearchPaths(saved_);
    }

    engine::RefPtr<Character> dressed(int64_t uid, int gender, const std::vector<int>& ids, const std::string& preset)
    {
        KessaHouse::Protocol_RoleInfo role;
        role.uid = uid;
        role.gender = static_cast<int8_t>(gender);
        for (int id : ids) {
            KessaHouse::Protocol_FineryItem item;
            item.itemId = id;
            role.finery.push_back(item);
        }
        CharacterManager::getInstance()->addCharacterModel(role);
        return CharacterManager::getInstance()->getCharacterByID(uid, preset);
    }

    // Draws the avatars standing still (their first pose) and saves the frame as `name`.
    void show(const std::vector<std::pair<Character*, engine::Vec2>>& avatars, const std::string& name)
    {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(kBackground));
        for (auto& [avatar, position] : avatars) {
            avatar->setPosition(position);
            avatar->setMotionSpeed(0);
            // An avatar shown before still sits in its old scene. The extra reference keeps it
            // alive between leaving that parent and joining the new one, and passing false asks
            // for no cleanup on the way.
            engine::RefPtr<Character> keep(avatar);
            if (avatar->getParent()) avatar->removeFromParentAndCleanup(false);
            scene->addChild(avatar);
        }
        showFrame(scene);
        showFrame(scene);
        const engine::Image& image = harness.readBack();
        EXPECT_TRUE(image.saveToFile(std::string(LUMICOT_TEST_OUTPUT) + "/" + name + ".png"));
    }

    // The most frequent opaque colour of an item's frame on `bone`.
    static engine::Color4B mainColour(int id, const std::string& bone)
    {
        // Nothing here loads the atlas into the frame cache, so the item must have been dressed on
        // an avatar before its colour is asked for. Without a frame or an image file the result is
        // transparent black.
        engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance().getSpriteFrameByName(std::to_string(id) + "_" + bone + ".png");
        engine::RefPtr<engine::Image> atlas = engine::Image::create();
        const std::string path = std::string(LUMICOT_SOURCE_DIR) + "/content/" + std::to_string(id) + "/" +
                                 std::to_string(id) + "_p.png";
        if (!frame || !atlas->initWithImageFile(path)) return {0, 0, 0, 0};
        const engine::Rect r = frame->getRect();
        std::map<uint32_t, int> counts;
        const uint8_t* data = atlas->getData();
        for (int y = int(r.getMinY()); y < int(r.getMaxY()); ++y) {
            for (int x = int(r.getMinX()); x < int(r.getMaxX()); ++x) {
                // The index takes four bytes a pixel and rows without padding: in an atlas 256
                // wide, pixel (10, 2) starts at byte 4 * (2 * 256 + 10) = 2088.
                const uint8_t* p = data + 4 * (y * atlas->getWidth() + x);
                // Only fully opaque pixels vote, so soft edges don't add blended colours. The key
                // packs red, green and blue: (200, 30, 16) becomes 0xC81E10.
                if (p[3] == 255) ++counts[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
            }
        }
        uint32_t best = 0;
        int most = 0;
        for (auto [rgb, n] : counts) {
            // The map runs in key order and the test is strict, so a tie goes to the smaller
            // packed colour.
            if (n > most) most = n, best = rgb;
        }
        return {uint8_t(best >> 16), uint8_t(best >> 8), uint8_t(best), 255};
    }

    int countOnBone(Character* avatar, const std::string& bone, engine::Color4B colour)
    {
        // A bone the front view has is measured there, even on an avatar turned to its back; other
        // bones are looked up in the back view.
        engine::armature::Armature* view = avatar->getFrontArmature()->getBone(bone) ? avatar->getFrontArmature()
                                                                                      : avatar->getBackArmature();
        std::optional<engine::Rect> rect = boneRectOnScreen(view, bone);
        // With -1 for a bone that has no rectangle, a missing bone fails both the "more than 20"
        // checks and the "exactly 0" check, so it can't pass as a bone without that colour.
        if (!rect) return -1;
        return harness.countPixelsNear(*rect, colour, 6);
    }

    // The box of pixels that differ from the background.
    engine::Rect figureBox(const engine::Rect& area)
    {
        // The limits start inside out, so the first differing pixel sets all four. If nothing
        // differs, the box has a hugely negative height and the height checks fail.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (float y = area.getMinY(); y < area.getMaxY(); y += 1) {
            for (float x = area.getMinX(); x < area.getMaxX(); x += 1) {
                // Sampling at + 0.5 hits the middle of each unit cell, and the far edge is stored
                // as x + 1, so a single differing cell at x = 100 gives a box 1 wide, not 0.
                if (lumicot::test::near(harness.pixelAtDesign(x + 0.5f, y + 0.5f), kBackground, 4)) continue;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
            }
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }

private:
    testing_support::TempDirectory temp_;
    std::vector<std::string> saved_;
};

TEST_F(AvatarRenderTest, PresetsAndViewsInTwoOutfits)
{
    struct Row {
        const char* name;
        int64_t uid;
        int gender;
        const std::vector<int>* outfit;
    };
    for (const Row& row : {Row{"outfit_a", 21, 1, &kOutfitA}, Row{"outfit_b", 22, 0, &kOutfitB}}) {
        auto shop = dressed(row.uid, row.gender, *row.outfit, "shop");
        auto host = dressed(row.uid, row.gender, *row.outfit, "host");
        auto guest = dressed(row.uid, row.gender, *row.outfit, "guest");
        auto full = dressed(row.uid, row.gender, *row.outfit, "shop");
        auto back = dressed(row.uid, row.gender, *row.outfit, "shop");
        ASSERT_TRUE(shop && host && guest && full && back);
        // These two start from the "shop" preset and are enlarged to scale 1, which leaves the
        // untouched shop avatar as the half-size figure to compare with.
        full->setRoleScale(1);
        back->setRoleScale(1);
        back->setDirection(false, false);
        // The measuring rectangles further down depend on these x positions: 40 to 370 holds the
        // full figure at 200, 370 to 670 the back view at 520, and 690 to 870 the shop figure at
        // 780. Moving an avatar means moving its rectangle.
        show({{full.get(), {200, 30}}, {back.get(), {520, 30}}, {shop.get(), {780, 30}}, {host.get(), {930, 30}},
              {guest.get(), {1060, 30}}},
             row.name);
        // each worn item's own colour on its bone, and not the slot's default
        for (int id : *row.outfit) {
            for (const std::string bone : {"chest", "pelvis", "l_foot", "hair_hat", "hair_0", "hat_0"}) {
                if (!shop->getFrontArmature()->getBone(bone)) continue;
                auto data = shop->getFrontArmature()->getBone(bone)->getDisplayData(0);
                // The display name ties a bone to the item that fills it, so an item is checked
                // just on its own bones: the dress 210400001 counts for "pelvis" through
                // "210400001_pelvis.png", while the boots are skipped there.
                if (!data || data->name != std::to_string(id) + "_" + bone + ".png") continue;
                const engine::Color4B colour = mainColour(id, bone);
                EXPECT_GT(countOnBone(full, bone, colour), 20) << row.name << " " << id << " " << bone;
                // Half the scale leaves about a quarter of the pixels, and 20 / 4 = 5, hence the
                // lower bound for the shop avatar.
                EXPECT_GT(countOnBone(shop, bone, colour), 4) << row.name << " " << id << " " << bone;
            }
        }
        // the figure is about 380 points tall at scale 1, and half that at 0.5
        const engine::Rect fullBox = figureBox({40, 0, 330, 640});
        const engine::Rect shopBox = figureBox({690, 0, 180, 640});
        EXPECT_NEAR(fullBox.size.height, 380, 40) << row.name;
        EXPECT_LT(fullBox.getMaxY(), 640);
        EXPECT_NEAR(shopBox.size.height, fullBox.size.height / 2, 6) << row.name;
        // host and guest face opposite ways: the nose lies on opposite sides of the feet
        auto noseX = [&](Character* a) {
            auto r = boneRectOnScreen(a->getFrontArmature(), "nose");
            // A missing nose gives 0, which makes the product below 0 as well, so the strict
            // comparison fails rather than passing on no data.
            return r ? r->getMidX() - a->getPositionX() : 0.0f;
        };
        EXPECT_LT(noseX(host) * noseX(guest), 0) << row.name;
        // the back view shows no eyes
        const engine::Color4B eyeColour{40, 30, 30, 255};
        // The front view must contain the eye colour; otherwise a zero count on the back view
        // would prove nothing.
        EXPECT_GT(harness.countPixelsNear({40, 0, 330, 640}, eyeColour, 10), 0) << row.name;
        EXPECT_EQ(harness.countPixelsNear({370, 0, 300, 640}, eyeColour, 10), 0) << row.name;
    }
}

TEST_F(AvatarRenderTest, ATopTakenOffShowsTheDefaultTop)
{
    auto a = dressed(31, 0, kOutfitB, "shop");
    ASSERT_TRUE(a);
    a->setRoleScale(1);
    show({{a.get(), {568, 30}}}, "outfit_b");
    const engine::Color4B shirt = mainColour(220200002, "chest");
    // The shirt's colour has to be found first, so that its count of 0 after the top is taken off
    // means it went away.
    EXPECT_GT(countOnBone(a, "chest", shirt), 20);
    a->unTryDress(ResTable::getInstance()->getClothItemById(220200002), true);
    show({{a.get(), {568, 30}}}, "outfit_b_top_off");
    const engine::Color4B defaultTop = mainColour(2002, "chest");
    EXPECT_GT(countOnBone(a, "chest", defaultTop), 20);
    EXPECT_EQ(countOnBone(a, "chest", shirt), 0);
}

// Draws a sheet for the eye, one column per motion with the front view above the back view. The
// test itself checks that each motion is accepted and that the picture is saved.
TEST_F(AvatarRenderTest, MotionsAtAGlance)
{
    auto a = dressed(41, 1, kOutfitA, "host");
    ASSERT_TRUE(a);
    std::vector<engine::RefPtr<Character>> keep;
    std::vector<std::pair<Character*, engine::Vec2>> placed;
    const char* motions[] = {"stand", "walk", "sit01", "sleep_01", "jumpwash", "flower", "clean", "pose_stand"};
    int i = 0;
    for (const char* motion : motions) {
        for (bool front : {true, false}) {
            engine::RefPtr<Character> b = CharacterManager::getInstance()->getCharacterByID(41, "host");
            b->setDirection(true, front);
            EXPECT_TRUE(b->setMotionState(motion)) << motion;
            // show() sets the motion speed to 0, so both views are moved 0.4 seconds into the
            // motion by hand and posed before they are drawn.
            b->getFrontArmature()->getAnimation()->update(0.4f);
            b->getBackArmature()->getAnimation()->update(0.4f);
            b->getFrontArmature()->applyPose();
            b->getBackArmature()->applyPose();
            // The list for show() holds plain pointers; this vector owns the avatars until the
            // frame is drawn.
            keep.push_back(b);
            // Both views of a motion share i and so a column: "stand" is at x = 70, and
            // "pose_stand", the eighth, at 70 + 140 * 7 = 1050.
            placed.push_back({b.get(), {70.0f + 140 * (i % 8), front ? 360.0f : 60.0f}});
        }
        ++i;
    }
    show(placed, "motions");
}

} // namespace
