// The style screen drawn on the machine's renderer: the avatar on its stand, and a new throw
// visible in the stand's pixels. Frames go to <build>/test-output/editor/ for review.
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterAI.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/editors/CreateStyleScene.h"
#include "game/editors/CustomFaceScene.h"
#include "game/editors/browser/PageLayer.h"
#include "game/editors/browser/PageViewManager.h"
#include "tests/support/RenderHarness.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Builds the screens from the shipped content on a real renderer. Search paths and the singletons
// outlive a single test, so SetUp replaces them and TearDown puts back the paths and destroys the
// singletons.
class StyleRenderTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        savedPaths_ = files->getSearchPaths();
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        files->setWritablePath(temp_.path());
        // The table is dropped and set up again after the search paths change, so that it does not
        // keep what an earlier test loaded under other paths.
        ResTable::destroyInstance();
        ResTable::getInstance()->init();
        CharacterAI::destroyInstance();
        CharacterManager::destroyInstance();
    }
    void TearDown() override
    {
        // The fixture's hold on the scene ends first, while the harness and the singletons that
        // its avatar may use still exist.
        scene_.reset();
        RenderTest::TearDown();
        CharacterAI::destroyInstance();
        CharacterManager::destroyInstance();
        ResTable::destroyInstance();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
    }
    // Flattens the image row by row, so pixel (x, y) lands at y * width + x and two frames of one
    // size can be compared by index.
    static std::vector<uint32_t> pixels(const engine::Image& image)
    {
        std::vector<uint32_t> all;
        for (int y = 0; y < image.getHeight(); ++y) {
            for (int x = 0; x < image.getWidth(); ++x) all.push_back(image.pixelAt(x, y));
        }
        return all;
    }
    // Each comparison adds 0 or 1. Where the lengths differ, pixels beyond the shorter frame are
    // not counted.
    static int changedPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int changed = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) changed += a[i] != b[i];
        return changed;
    }
    testing_support::TempDirectory temp_;
    std::vector<std::string> savedPaths_;
    engine::RefPtr<engine::Scene> scene_;
};

TEST_F(StyleRenderTest, AThrowChangesTheFaceOnTheStand)
{
    ASSERT_TRUE(harness.ok());
    // Seeded before the scene is built, so that draws made during its creation repeat from run to
    // run as well.
    CharacterAI::setRandomSeed(5);
    KessaHouse::Protocol_RoleInfo record{};
    record.uid = 4242;
    record.gender = 1;
    record.nickname = "ONE_PIECE";
    scene_ = engine::RefPtr<engine::Scene>(CreateStyleScene::createSceneWithRoleInfo(record));
    ASSERT_TRUE(scene_);
    CreateStyleScene* style = CreateStyleScene::fromScene(scene_.get());
    ASSERT_NE(style, nullptr);
    ASSERT_NE(style->getAvatar(), nullptr);
    showFrame(scene_.get());
    showFrame(scene_.get());
    const std::string dir = std::string(LUMICOT_BINARY_DIR) + "/test-output/editor/";
    std::filesystem::create_directories(dir);
    // The backend's name in the file name keeps pictures from different renderers apart.
    const std::string backend = harness.renderer().getBackendName();
    EXPECT_TRUE(harness.renderer().saveScreenshot(dir + "style-" + backend + ".png"));
    const std::vector<uint32_t> before = pixels(harness.readBack());

    // Held by value, so the throws below cannot change the face they are compared with.
    const KessaHouse::Protocol_RoleInfo first = style->getRoleInfo();
    int changed = 0;
    // Throws until the picture differs from the first frame, at most six times.
    for (int i = 0; i < 6 && changed == 0; ++i) {
        style->randomButtonClicked();
        const KessaHouse::Protocol_RoleInfo& now = style->getRoleInfo();
        // A throw can land on the starting parts again. Such a frame would prove nothing, so the
        // loop throws again without drawing.
        if (now.part4 == first.part4 && now.part6 == first.part6 && now.part7 == first.part7 &&
            now.part10 == first.part10 && now.part11 == first.part11)
            continue;
        showFrame(scene_.get());
        changed = changedPixels(before, pixels(harness.readBack()));
    }
    EXPECT_TRUE(harness.renderer().saveScreenshot(dir + "style-thrown-" + backend + ".png"));
    // The count also stays 0 if all six throws give the starting face; the fixed seed makes either
    // outcome repeatable.
    EXPECT_GT(changed, 0) << "a new face left the frame unchanged";
}

TEST_F(StyleRenderTest, TheFaceEditorShowsTabsAndCardsBesideTheAvatar)
{
    ASSERT_TRUE(harness.ok());
    CharacterAI::setRandomSeed(5);
    KessaHouse::Protocol_RoleInfo record{};
    record.uid = 4242;
    record.gender = 1;
    scene_ = engine::RefPtr<engine::Scene>(CreateStyleScene::createSceneWithRoleInfo(record));
    ASSERT_TRUE(scene_);
    showFrame(scene_.get());
    CreateStyleScene::fromScene(scene_.get())->customButtonClicked();
    lumicot::test::stepFrames(2);
    // Fetched after the frames have run, because the click opens another scene. scene_ still
    // refers to the style screen, so the frames below must draw running instead.
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    CustomFaceScene* editor = CustomFaceScene::fromScene(running);
    ASSERT_NE(editor, nullptr);
    showFrame(running);
    showFrame(running);
    const std::string dir = std::string(LUMICOT_BINARY_DIR) + "/test-output/editor/";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(harness.renderer().saveScreenshot(dir + "face-editor-" + harness.renderer().getBackendName() + ".png"));
    // The first page holds a card per shown face shape, blank cards after them.
    ASSERT_NE(editor->getPageViewManager(), nullptr);
    PageLayer* page = editor->getPageViewManager()->getPageNode(0);
    ASSERT_NE(page, nullptr);
    const face::Grid& grid = editor->getGrid();
    // Blank cards count as children too, so even a part-filled page must have the full number: 8
    // for a grid of 4 by 2.
    EXPECT_EQ(page->getChildrenCount(), static_cast<std::size_t>(grid.columns * grid.rows));
    EXPECT_GE(editor->getPageViewManager()->getPageCount(), 1);
    // Cards stay under the tab row: the resized panel places its parts again.
    ASSERT_NE(editor->getTabRow(), nullptr);
    // Cards and tab row have different parents, so both edges are taken to world space before
    // comparing. Local (0, 0) is the row's lower edge.
    const float tabBottom = editor->getTabRow()->convertToWorldSpace({0, 0}).y;
    for (engine::Node* card : page->getChildren()) {
        // Y grows upwards, so a card's top is its origin plus its height. Half a unit is allowed
        // for rounding.
        const float cardTop = card->convertToWorldSpace({0, card->getContentSize().height}).y;
        EXPECT_LE(cardTop, tabBottom + 0.5f);
    }
}

} // namespace
