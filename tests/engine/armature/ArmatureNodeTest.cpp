// Armature nodes: registration with several atlases, bones, posing on screen, displays, events.
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/armature/Skin.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/render/TextureCache.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "engine/sprite/SpriteSheet.h"
#include "tests/engine/formats/DocExample.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using namespace engine::armature;
using namespace lumicot::test;
using engine::Vec2;

class ArmatureNodeTest : public PixelUiTest {
protected:
    void SetUp() override
    {
        PixelUiTest::SetUp();
        ASSERT_EQ(ArmatureDataManager::getInstance().addArmatureFileInfo("demo.ExportJson"), "demo");
    }
    void TearDown() override
    {
        ArmatureDataManager::getInstance().removeArmatureFileInfo("demo.ExportJson");
        PixelUiTest::TearDown();
    }
    // The demo at (300, 300) with anchor (0, 0): its bone space origin lands at (320, 300).
    Armature* addDemo()
    {
        Armature* armature = Armature::create("demo");
        EXPECT_NE(armature, nullptr);
        armature->setAnchorPoint({0, 0});
        armature->setPosition(300, 300);
        scene->addChild(armature);
        return armature;
    }
};

TEST_F(ArmatureNodeTest, RegistrationByTheExportAloneLoadsEveryAtlas)
{
    auto& frames = engine::SpriteFrameCache::getInstance();
    EXPECT_TRUE(frames.hasSpriteFrame("body.png")); // demo0.plist
    EXPECT_TRUE(frames.hasSpriteFrame("arm.png"));  // demo1.plist
    EXPECT_EQ(ArmatureDataManager::armatureNameOf("Animation/RoomLoading/RoomLoading.ExportJson"), "RoomLoading");
    Armature* armature = addDemo();
    EXPECT_EQ(armature->getBoneNames(), (std::vector<std::string>{"body", "head", "arm"}));
    EXPECT_EQ(armature->getBone("head")->getName(), "head");
    EXPECT_EQ(armature->getBone("missing"), nullptr);
    EXPECT_EQ(armature->getContentSize(), engine::Size(70, 36)); // body, head and arm at rest
    EXPECT_EQ(Armature::create("nothing"), nullptr);

    auto& textures = engine::TextureCache::getInstance();
    engine::Texture* atlas1 = frames.getSpriteFrameByName("arm.png")->getTexture();
    EXPECT_EQ(textures.getTextureForKey("demo1.png"), atlas1);
    armature->removeFromParent();
    engine::AutoreleasePool::getInstance().clear();
    ArmatureDataManager::getInstance().removeArmatureFileInfo("demo.ExportJson");
    EXPECT_FALSE(ArmatureDataManager::getInstance().hasArmatureData("demo"));
    EXPECT_FALSE(frames.hasSpriteFrame("arm.png"));
    EXPECT_EQ(textures.getTextureForKey("demo1.png"), nullptr); // the atlas pictures went too
    EXPECT_EQ(textures.getTextureForKey("demo0.png"), nullptr);

    // Registering atlas by atlas, as exports with several atlases are: one armature, both sheets.
    EXPECT_EQ(ArmatureDataManager::getInstance().addArmatureFileInfo("demo0.png", "demo0.plist", "demo.ExportJson"), "demo");
    EXPECT_EQ(ArmatureDataManager::getInstance().addArmatureFileInfo("demo1.png", "demo1.plist", "demo.ExportJson"), "demo");
    EXPECT_TRUE(frames.hasSpriteFrame("head_alt.png"));
    EXPECT_EQ(ArmatureDataManager::getInstance().getArmatureNames(), (std::vector<std::string>{"demo"}));
    ArmatureDataManager::getInstance().removeArmatureFileInfo("demo.ExportJson"); // not loaded: nothing
    EXPECT_EQ(ArmatureDataManager::getInstance().addArmatureFileInfo("missing.ExportJson"), "");
}

TEST_F(ArmatureNodeTest, PlayingMovesTheBoneOnScreen)
{
    Armature* armature = addDemo();
    render();
    EXPECT_PIXEL(320, 310, kGrey); // body
    EXPECT_PIXEL(320, 328, kRed);  // head
    EXPECT_PIXEL(355, 310, kBlue); // arm along +x at rest
    ASSERT_TRUE(armature->getAnimation()->play("idle"));
    stepFrames(5, 0.1f); // frame 5: the arm turned 45° clockwise about (340, 310)
    harness.readBack();
    EXPECT_PIXEL(355, 310, kBlack);
    EXPECT_PIXEL(350.6f, 299.4f, kBlue);
    EXPECT_PIXEL(320, 328, kRed);
}

TEST_F(ArmatureNodeTest, SwappedDisplayShowsAtTheBone)
{
    Armature* armature = addDemo();
    Bone* head = armature->getBone("head");
    EXPECT_EQ(head->getCurrentDisplayIndex(), 0);
    head->addDisplay(Skin::create("skin.png"), 1);
    head->changeDisplayWithIndex(1, true);
    EXPECT_EQ(head->getCurrentDisplayIndex(), 1);
    render();
    EXPECT_PIXEL(320, 328, kCyan);

    // A stand-alone display record at index 0, shown by force.
    DisplayData record = parseDisplayData(testing_files::readFile(std::string(LUMICOT_FIXTURES_DIR) + "/ui/display_record.json"));
    head->removeDisplay(0);
    EXPECT_EQ(head->getDisplayCount(), 1); // the skin replaced head_alt at 1, and moved down to 0
    head->addDisplay(record, 0);
    head->changeDisplayWithIndex(0, true);
    render();
    EXPECT_PIXEL(322, 335, kCyan); // anchor (0.5, 0) at (2, −1) from the head bone
    EXPECT_PIXEL(322, 324, kBlack);
    head->changeDisplayWithIndex(-1, true);
    EXPECT_EQ(head->getDisplayRenderNode(), nullptr);
    render();
    EXPECT_PIXEL(322, 335, kBlack);
}

TEST_F(ArmatureNodeTest, DisplayAddedPastTheEndOfAShortListLandsAtItsIndex)
{
    // The avatar's dressing adds at index 1 and shows index 1, also on a bone whose list was
    // emptied.
    Armature* armature = addDemo();
    Bone* head = armature->getBone("head");
    while (head->getDisplayCount() > 0) head->removeDisplay(0);
    EXPECT_EQ(head->getCurrentDisplayIndex(), -1);
    head->addDisplay(Skin::create("skin.png"), 1);
    EXPECT_EQ(head->getDisplayCount(), 2);
    head->changeDisplayWithIndex(1, true);
    EXPECT_EQ(head->getCurrentDisplayIndex(), 1);
    render();
    EXPECT_PIXEL(320, 328, kCyan);
    head->changeDisplayWithIndex(0, true); // the slot in between is empty
    EXPECT_EQ(head->getDisplayRenderNode(), nullptr);
    head->addDisplay(Skin::create("skin.png"), -1); // a negative index appends
    EXPECT_EQ(head->getDisplayCount(), 3);
}

TEST_F(ArmatureNodeTest, MovementAndFrameEventsReachTheCallbacks)
{
    Armature* armature = addDemo();
    std::vector<std::string> log;
    armature->getAnimation()->setMovementEventCallFunc(
        [&](Armature* sender, MovementEventType type, const std::string& id) {
            EXPECT_EQ(sender, armature);
            const char* names[] = {"start", "complete", "loopComplete"};
            log.push_back(std::string(names[int(type)]) + ":" + id);
        });
    armature->getAnimation()->setFrameEventCallFunc([&](Bone* bone, const std::string& event, int origin, int current) {
        log.push_back(bone->getName() + ":" + event + ":" + std::to_string(origin) + ":" + std::to_string(current));
    });
    armature->getAnimation()->playWithIndex(1, 0, 0);
    stepFrames(7, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"start:wave", "head:swap:3:3", "arm:end:6:6", "complete:wave"}));
    EXPECT_EQ(armature->getBone("head")->getCurrentDisplayIndex(), 1); // the key frame at 3 swapped it
    render();
    EXPECT_PIXEL(320, 328, kYellow);

    log.clear();
    armature->getAnimation()->playWithIndex(0, 0, 9999);
    stepFrames(21, 0.1f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "loopComplete:idle"), 2);
    armature->getAnimation()->stop();
    armature->getAnimation()->setMovementEventCallFunc(nullptr);
    stepFrames(20, 0.1f);
    EXPECT_FALSE(armature->getAnimation()->isPlaying());
}

TEST_F(ArmatureNodeTest, DisplayRecordsFindFramesLoadedAfterThem)
{
    Armature* armature = addDemo();
    Bone* head = armature->getBone("head");
    DisplayData later;
    later.name = "green.png"; // in sheet.plist, not loaded yet
    head->addDisplay(later, 2);
    head->changeDisplayWithIndex(2, true);
    EXPECT_EQ(head->getDisplayRenderNode(), nullptr);
    ASSERT_TRUE(engine::addSpriteFramesWithFile("sheet.plist"));
    head->changeDisplayWithIndex(2, true);
    ASSERT_NE(head->getDisplayRenderNode(), nullptr);
    render();
    EXPECT_PIXEL(320, 328, kGreen);
    // Mirrored with a negative x scale, the arm shows on the other side of the body.
    armature->setScaleX(-1);
    render();
    EXPECT_PIXEL(355, 310, kBlack);
    EXPECT_PIXEL(245, 310, kBlue); // node origin 300: bone space x = 35 lands at 300 − 20 − 35
}

} // namespace
