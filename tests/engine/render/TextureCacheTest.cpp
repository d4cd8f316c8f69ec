// Texture cache keys, sharing and release.
#include "tests/support/ScratchDirectory.h"
#include "engine/render/TextureCache.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

// Tests which requests share a cached texture and which removals drop it. The fixture writes two
// small pictures to a scratch folder, and the tests load them by path or store an image under a
// key of their own. Pointer equality then shows sharing, and the texture count shows entries that
// should not be there. The cache is one object for the whole process, so it is emptied after each
// test; tests that change the search paths put them back themselves.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = std::filesystem::path(testing_support::scratchDirectory()) / "texture_cache";
        std::filesystem::create_directories(dir);
        const uint8_t pixel[] = {10, 20, 30, 255};
        engine::RefPtr<engine::Image> image = engine::Image::create();
        ASSERT_TRUE(image->initWithRawData(pixel, 1, 1));
        for (const char* name : {"a.png", "b.png"}) ASSERT_TRUE(image->saveToFile((dir / name).string()));
    }
    void TearDown() override
    {
        // Emptied here because the next test's counts assume a cache without entries.
        cache.removeAllTextures();
        std::filesystem::remove_all(dir);
    }
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    std::filesystem::path dir;
};

TEST_F(TextureCacheTest, SameFileGivesTheSameTexture)
{
    engine::Texture* first = cache.addImage((dir / "a.png").string());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPixelsWide(), 1);
    // The same pointer and an unchanged count show that the second request was answered from the
    // cache.
    EXPECT_EQ(cache.addImage((dir / "a.png").string()), first);
    EXPECT_EQ(cache.getTextureForKey((dir / "a.png").string()), first);
    EXPECT_EQ(cache.getTextureCount(), 1u);
    // A file that cannot be found must not leave an entry behind, so the count stays at 1.
    EXPECT_EQ(cache.addImage((dir / "missing.png").string()), nullptr);
    EXPECT_EQ(cache.getTextureCount(), 1u);
}

TEST_F(TextureCacheTest, RelativeAndFullPathNameTheSameTexture)
{
    auto* files = engine::FileUtils::getInstance();
    // The search paths are shared by the whole process, so the old list is kept and set again at
    // the end.
    std::vector<std::string> saved = files->getSearchPaths();
    files->setSearchPaths({dir.string()});
    engine::Texture* relative = cache.addImage("a.png");
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(cache.addImage((dir / "a.png").string()), relative);
    // The "." in the middle must be resolved away before the lookup, or the same file would be
    // cached twice.
    EXPECT_EQ(cache.addImage((dir / "." / "a.png").string()), relative);
    EXPECT_EQ(cache.getTextureForKey("a.png"), relative);
    EXPECT_EQ(cache.getTextureForKey((dir / "a.png").string()), relative);
    EXPECT_EQ(cache.getTextureCount(), 1u);
    // Removed by its short name and then asked for by its full path: both names lead to one entry,
    // so both must miss.
    cache.removeTextureForKey("a.png");
    EXPECT_EQ(cache.getTextureForKey((dir / "a.png").string()), nullptr);
    files->setSearchPaths(saved);
}

TEST_F(TextureCacheTest, ImagesUnderKeysAndRemovalByKeyObjectAndPrefix)
{
    const uint8_t pixel[] = {1, 2, 3, 4};
    engine::RefPtr<engine::Image> image = engine::Image::create();
    ASSERT_TRUE(image->initWithRawData(pixel, 1, 1));
    engine::Texture* frame0 = cache.addImage(image, "anim.gif_0");
    // The same image under another key makes another texture, because here the key decides and not
    // the pixels.
    engine::Texture* frame1 = cache.addImage(image, "anim.gif_1");
    ASSERT_NE(frame0, nullptr);
    EXPECT_NE(frame0, frame1);
    // The key is already taken, so the existing texture comes back and no new one is made.
    EXPECT_EQ(cache.addImage(image, "anim.gif_0"), frame0);
    EXPECT_EQ(cache.getKeyForTexture(frame1), "anim.gif_1");

    cache.removeTextureForKey("anim.gif_0");
    EXPECT_EQ(cache.getTextureForKey("anim.gif_0"), nullptr);
    cache.removeTexture(frame1);
    EXPECT_EQ(cache.getTextureForKey("anim.gif_1"), nullptr);

    cache.addImage((dir / "a.png").string());
    cache.addImage((dir / "b.png").string());
    cache.addImage(image, "elsewhere");
    cache.removeTexturesWithKeyPrefix(dir.string());
    // The prefix covers both files loaded from the folder; the texture stored under a plain key is
    // the one that remains.
    EXPECT_EQ(cache.getTextureCount(), 1u);
    EXPECT_NE(cache.getTextureForKey("elsewhere"), nullptr);
}

TEST_F(TextureCacheTest, RelativeFolderPrefixRemovesItsPicturesUnderEverySearchRoot)
{
    const uint8_t pixel[] = {10, 20, 30, 255};
    engine::RefPtr<engine::Image> image = engine::Image::create();
    ASSERT_TRUE(image->initWithRawData(pixel, 1, 1));
    std::filesystem::create_directories(dir / "1136x640" / "ui" / "closet");
    std::filesystem::create_directories(dir / "ui" / "closet");
    // a.png exists only below the resolution folder and b.png only below the plain root. The short
    // prefix therefore has to be matched against both places, not just the first one found.
    ASSERT_TRUE(image->saveToFile((dir / "1136x640" / "ui" / "closet" / "a.png").string()));
    ASSERT_TRUE(image->saveToFile((dir / "ui" / "closet" / "b.png").string()));
    // Its path starts with "ui/closet" but not with "ui/closet/", so it is lost if the prefix
    // match drops the closing slash.
    ASSERT_TRUE(image->saveToFile((dir / "ui" / "closet.png").string()));

    auto* files = engine::FileUtils::getInstance();
    std::vector<std::string> savedPaths = files->getSearchPaths();
    std::vector<std::string> savedOrder = files->getSearchResolutionsOrder();
    files->setSearchPaths({dir.string()});
    files->setSearchResolutionsOrder({"1136x640"});
    ASSERT_NE(cache.addImage("ui/closet/a.png"), nullptr);
    ASSERT_NE(cache.addImage("ui/closet/b.png"), nullptr);
    ASSERT_NE(cache.addImage("ui/closet.png"), nullptr);
    cache.removeTexturesWithKeyPrefix("ui/closet/");
    EXPECT_EQ(cache.getTextureForKey("ui/closet/a.png"), nullptr);
    EXPECT_EQ(cache.getTextureForKey("ui/closet/b.png"), nullptr);
    EXPECT_NE(cache.getTextureForKey("ui/closet.png"), nullptr);
    EXPECT_EQ(cache.getTextureCount(), 1u);
    files->setSearchPaths(savedPaths);
    files->setSearchResolutionsOrder(savedOrder);
}

TEST_F(TextureCacheTest, RemoveUnusedKeepsTexturesSomebodyHolds)
{
    // The RefPtr is a second holder besides the cache, and that is what marks this texture as in
    // use.
    engine::RefPtr<engine::Texture> held = cache.addImage((dir / "a.png").string());
    cache.addImage((dir / "b.png").string());
    // Objects in the pool keep a reference until it is drained. Without this step b.png could
    // still count as used and survive the sweep.
    engine::AutoreleasePool::getInstance().clear(); // end of frame
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureCount(), 1u);
    EXPECT_EQ(cache.getTextureForKey((dir / "a.png").string()), held.get());
    EXPECT_EQ(cache.getTextureForKey((dir / "b.png").string()), nullptr);
}

} // namespace
