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
#include "tests/support/RenderHarness.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class StyleRenderTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        savedPaths_ = files->getSearchPaths();
        files->setSearchPaths({std::string(LUMICOT_SOURCE_DIR) + "/content/"});
        files->setWritablePath(temp_.path());
        ResTable::destroyInstance();
        ResTable::getInstance()->init();
        CharacterAI::destroyInstance();
        CharacterManager::destroyInstance();
    }
    void TearDown() override
    {
        scene_.reset();
        RenderTest::TearDown();
        CharacterAI::destroyInstance();
        CharacterManager::destroyInstance();
        ResTable::destroyInstance();
        engine::FileUtils::getInstance()->setSearchPaths(savedPaths_);
    }
    static std::vector<uint32_t> pixels(const engine::Image& image)
    {
        std::vector<uint32_t> all;
        for (int y = 0; y < image.getHeight(); ++y) {
            for (int x = 0; x < image.getWidth(); ++x) all.push_back(image.pixelAt(x, y));
        }
        return all;
    }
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
    const std::string backend = harness.renderer().getBackendName();
    EXPECT_TRUE(harness.renderer().saveScreenshot(dir + "style-" + backend + ".png"));
    const std::vector<uint32_t> before = pixels(harness.readBack());

    const KessaHouse::Protocol_RoleInfo first = style->getRoleInfo();
    int changed = 0;
    for (int i = 0; i < 6 && changed == 0; ++i) {
        style->randomButtonClicked();
        const KessaHouse::Protocol_RoleInfo& now = style->getRoleInfo();
        if (now.part4 == first.part4 && now.part6 == first.part6 && now.part7 == first.part7 &&
            now.part10 == first.part10 && now.part11 == first.part11)
            continue;
        showFrame(scene_.get());
        changed = changedPixels(before, pixels(harness.readBack()));
    }
    EXPECT_TRUE(harness.renderer().saveScreenshot(dir + "style-thrown-" + backend + ".png"));
    EXPECT_GT(changed, 0) << "a new face left the frame unchanged";
}

} // namespace
