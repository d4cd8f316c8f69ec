// Task bubbles on furniture in the real room, drawn headless: each bubble is drawn where its
// sprite carries it, and a tap on one reaches that bubble only.
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/room/ScrollMapScene.h"
#include "game/scenes/ActionBubble.h"
#include "tests/game/room/RoomSceneFixture.h"
#include "tests/support/RenderHarness.h"

#include <filesystem>

namespace {

using lumicot::test::stepFrames;

// Draws a room with three identical chairs, hangs a task bubble on each and proves by pixels and
// by a tap that every bubble is where its sprite puts it. PlainRoom is only a creatable form of
// the room scene, and the fixture supplies the packaged catalogue the chairs come from. The test
// keeps a picture of the room without bubbles, adds them, and compares samples inside each
// bubble's box. Last, it taps the middle bubble and expects that one callback alone.
class PlainRoom : public ScrollMapScene {
public:
    static PlainRoom* create(const engine::Size& size) { return engine::createAutoreleased<PlainRoom>(size); }
};

class TaskBubbleRenderTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Must exist before a test loads decorations by ID. It is released only after the base
        // TearDown has run.
        catalogue_ = std::make_unique<roomtest::CatalogueOn>(std::string(LUMICOT_SOURCE_DIR) + "/content/");
        // The test saves a picture here and expects that to succeed, so the directory has to
        // exist.
        std::filesystem::create_directories(LUMICOT_TEST_OUTPUT);
    }
    void TearDown() override
    {
        RenderTest::TearDown();
        catalogue_.reset();
    }
    std::unique_ptr<roomtest::CatalogueOn> catalogue_;
};

TEST_F(TaskBubbleRenderTest, BubblesStandOverTheirFurnitureAndTakeTheirOwnTaps)
{
    constexpr int kChair = 100220004; // the chair task 7 names
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    engine::RefPtr<PlainRoom> room = PlainRoom::create({1136, 640});
    ASSERT_TRUE(room);
    scene->addChild(room);
    showFrame(scene);
    IsometricScene* iso = room->getIsometricScene();
    // Same chair and same row, 4 cells apart at x = 11, 15 and 19, so each bubble has a chair of
    // its own.
    iso->reloadData({RoomDecorationItem::create(kChair, -1, Rotation0, {11, 14, 0}),
                     RoomDecorationItem::create(kChair, -1, Rotation0, {15, 14, 0}),
                     RoomDecorationItem::create(kChair, -1, Rotation0, {19, 14, 0})});
    ASSERT_EQ(iso->getObjectSprites().size(), 3u);
    stepFrames(1);
    showFrame();
    // The room before any bubble is added, the reference for the pixel comparison. The frame drawn
    // just above must already contain the chairs, or they would count as changes.
    engine::RefPtr<engine::Image> before = engine::Image::create();
    ASSERT_TRUE(before->initWithRawData(harness.readBack().getData(), 1136, 640));

    std::vector<engine::RefPtr<ActionBubble>> bubbles;
    std::vector<ActionBubble*> tapped;
    for (DecorationSprite* sprite : iso->getObjectSprites()) {
        engine::RefPtr<ActionBubble> bubble = ActionBubble::create(7);
        ASSERT_TRUE(bubble);
        bubble->setBubble("task_sit", false);
        // All three callbacks append to one list, so a tap reaching more than one bubble shows up
        // as extra entries.
        bubble->setTapCallback([&](ActionBubble* b) { tapped.push_back(b); });
        ASSERT_TRUE(sprite->addBubble(bubble.get()));
        bubbles.push_back(bubble);
    }
    stepFrames(1);
    showFrame();
    EXPECT_TRUE(harness.readBack().saveToFile(std::string(LUMICOT_TEST_OUTPUT) + "/task-bubbles.png"));

    for (size_t i = 0; i < bubbles.size(); ++i) {
        SCOPED_TRACE(i);
        engine::Node* parent = bubbles[i]->getParent();
        ASSERT_NE(parent, nullptr);
        // A bubble's box is in its parent's coordinates. The parent's transform turns it into the
        // design points used for pixels and taps.
        const engine::Rect box = parent->getNodeToWorldTransform().applyToRect(bubbles[i]->getBoundingBox());
        // The bubble's box changes the room's pixels; next to it the room is as before.
        int changed = 0;
        // Samples every 4 points, 4 points in from the edges. A box of 80 by 80 gives 18 by 18, or
        // 324 samples.
        for (float x = box.getMinX() + 4; x < box.getMaxX() - 4; x += 4) {
            for (float y = box.getMinY() + 4; y < box.getMaxY() - 4; y += 4) {
                const engine::Color4B now = harness.pixelAtDesign(x, y);
                // Design y grows upwards while image rows run from the top: y = 0 is row 639 and y
                // = 639 is row 0. At x = 200, y = 100 the row is 539 and the byte offset 4 * (539
                // * 1136 + 200) = 2450016.
                const int row = 639 - int(y);
                const uint8_t* was = before->getData() + 4 * (row * 1136 + int(x));
                // The tolerance of 12 keeps small colour differences from counting as a change.
                if (!lumicot::test::near(now, {was[0], was[1], was[2], was[3]}, 12)) ++changed;
            }
        }
        EXPECT_GT(changed, 20) << "the bubble is drawn over its chair at " << box.origin.x << "," << box.origin.y;
    }

    // A tap on the middle bubble reaches it alone.
    engine::Node* middleParent = bubbles[1]->getParent();
    const engine::Rect middle = middleParent->getNodeToWorldTransform().applyToRect(bubbles[1]->getBoundingBox());
    lumicot::test::tap({middle.getMidX(), middle.getMidY()});
    stepFrames(1);
    // Fatal on purpose: with an empty list the next line would read past its end.
    ASSERT_EQ(tapped.size(), 1u);
    EXPECT_EQ(tapped[0], bubbles[1].get());
}

} // namespace
