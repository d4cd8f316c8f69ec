// GIF sprites: shared frames in the engine caches, playing by time, failures that leave nothing behind.
#include "game/catalogue/gif/CacheGif.h"

#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/sprite/SpriteFrameCache.h"
#include "tests/game/catalogue/gif/GifTestFiles.h"
#include "tests/support/RenderHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace gif_test;

// Plays small GIF files made at test time and checks the frame shown, the shared caches and the
// cases where loading fails. Most tests start from this three-frame picture, whose delay of 10
// hundredths gives each frame 100 ms and the whole loop 300 ms. Time is advanced by hand, in
// milliseconds through updateGif or in seconds through update.
GifSpec threeColours(int delay = 10)
{
    GifSpec spec;
    spec.width = 8;
    spec.height = 8;
    spec.globalMap = palette();
    for (uint8_t index : {kRedIndex, kGreenIndex, kBlueIndex}) {
        GifFrameSpec frame = solidFrame(0, 0, 8, 8, index);
        frame.delay = delay;
        spec.frames.push_back(frame);
    }
    return spec;
}

class CacheGifTest : public lumicot::test::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Both caches are shared by the whole process, so they are emptied here to let the texture
        // counts start from zero.
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        engine::TextureCache::getInstance().removeAllTextures();
    }
    bool scheduled(engine::Node* node) { return node->getScheduler()->hasUpdate(node); }
};

TEST_F(CacheGifTest, PlayTimePicksTheFrameWhoseEndItReaches)
{
    engine::RefPtr<CacheGif> gif = CacheGif::create(writeGif("three.gif", threeColours()));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->getTotalDuration(), 300);
    EXPECT_TRUE(scheduled(gif.get()));
    // (milliseconds added, frame shown afterwards): 0–100 frame 0, 101–200 frame 1, 201–300 frame
    // 2, and 350 comes round to 50.
    const std::pair<int, int> steps[] = {{0, 0}, {100, 0}, {1, 1}, {99, 1}, {1, 2}, {99, 2}, {50, 0}};
    for (const auto& [add, shown] : steps) {
        gif->updateGif(add);
        EXPECT_EQ(gif->getShownIndex(), shown) << "after adding " << add;
        // The index alone could move without the picture, so the texture on the sprite is compared
        // with the one cached for that frame.
        EXPECT_EQ(gif->getSpriteFrame()->getTexture(),
                  engine::TextureCache::getInstance().getTextureForKey(gif->getGifFrameName(shown)));
    }
}

TEST_F(CacheGifTest, LongTicksArePausesOrWrapAsOftenAsTheyPassTheEnd)
{
    engine::RefPtr<CacheGif> gif = CacheGif::create(writeGif("three.gif", threeColours()));
    ASSERT_TRUE(gif);
    // 150 ms falls in the second frame, which runs from 101 to 200.
    gif->update(0.150f);
    EXPECT_EQ(gif->getShownIndex(), 1);
    gif->update(1.5f); // the game was paused
    EXPECT_EQ(gif->getShownIndex(), 1);
    gif->update(0.7f); // 850 ms: past the 300 ms end twice, at 250
    EXPECT_EQ(gif->getShownIndex(), 2);
}

TEST_F(CacheGifTest, ASingleFrameIsAStillSprite)
{
    GifSpec spec = threeColours();
    spec.frames.resize(1);
    engine::RefPtr<CacheGif> gif = CacheGif::create(writeGif("still.gif", spec));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->getFrames().size(), 1u);
    // With one frame there is nothing to advance, so no update is scheduled.
    EXPECT_FALSE(scheduled(gif.get()));
    EXPECT_EQ(gif->getContentSize().width, 8);
}

TEST_F(CacheGifTest, ASecondSpriteOfThePathSharesTheFramesAndOutlivesTheFirst)
{
    const std::string path = writeGif("shared.gif", threeColours());
    auto& textures = engine::TextureCache::getInstance();
    engine::RefPtr<CacheGif> first = CacheGif::create(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getGifFrameName(2), path + "_2");
    const std::size_t afterFirst = textures.getTextureCount();
    // One texture for each frame, and the second sprite below must add none.
    EXPECT_EQ(afterFirst, 3u);
    engine::RefPtr<CacheGif> second = CacheGif::create(path);
    ASSERT_TRUE(second);
    EXPECT_EQ(textures.getTextureCount(), afterFirst);
    EXPECT_EQ(second->getFrames()[1].spriteFrame.get(), first->getFrames()[1].spriteFrame.get());

    // The first registered the frames, so its end takes them out of both caches...
    first.reset();
    // The pool still holds a reference from create, so resetting the pointer alone would not end
    // the first sprite.
    engine::Director::getInstance()->mainLoop(0); // drains the autorelease pool
    EXPECT_EQ(textures.getTextureForKey(path + "_0"), nullptr);
    EXPECT_FALSE(engine::SpriteFrameCache::getInstance().hasSpriteFrame(path + "_0"));

    // ...while the second still holds and draws them.
    auto* scene = engine::Scene::create();
    second->setPosition({100, 100});
    // Enlarges the 8 pixel picture to 32, so the sampled point is not at the mercy of its edges.
    second->setScale(4);
    scene->addChild(second.get());
    showFrame(scene);
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(100, 100), (engine::Color4B{255, 0, 0, 255}), 2);
    second->updateGif(150);
    showFrame(scene);
    EXPECT_COLOR_NEAR(harness.pixelAtDesign(100, 100), (engine::Color4B{0, 255, 0, 255}), 2);
}

TEST_F(CacheGifTest, FilesThatGiveNoFrameLeaveTheCachesEmpty)
{
    const std::string png = testing_support::scratchDirectory() + "plain.png";
    lumicot::test::writePng("plain.png", std::vector<uint8_t>(16, 255), 2, 2);
    std::vector<uint8_t> half = testing_support::encodeGif(threeColours());
    // The file still starts as a proper GIF, but its end is gone. It has to be refused as a whole,
    // without keeping frames from the intact part.
    half.resize(half.size() - 20);
    std::FILE* truncated = openBytes("truncated.gif", half);
    std::fclose(truncated);
    for (const std::string& path : {png, testing_support::scratchDirectory() + "truncated.gif",
                                    testing_support::scratchDirectory() + "missing.gif"}) {
        EXPECT_EQ(CacheGif::create(path), nullptr) << path;
    }
    // Checked after all three failures, so a texture left by any of them would show.
    EXPECT_EQ(engine::TextureCache::getInstance().getTextureCount(), 0u);
}

// Frames whose textures cannot be made, as when the image cannot be created from the canvas.
class FailingTextures : public CacheGif {
public:
    std::vector<int> failing;
    // Public here, so that a test can call it on an object it made with new.
    bool init(const std::string& path) override { return CacheGif::init(path); }
    // Gives null for the chosen indexes and leaves the others to the real method, so gaps can be
    // placed exactly.
    engine::Texture* createTexture(Bitmap* bitmap, int index, bool useCache) override
    {
        if (std::find(failing.begin(), failing.end(), index) != failing.end()) return nullptr;
        return CacheGif::createTexture(bitmap, index, useCache);
    }
};

TEST_F(CacheGifTest, AFrameWithoutATextureKeepsItsTimeAndThePreviousPicture)
{
    const std::string path = writeGif("gaps.gif", threeColours());
    // Made with new because create would run init before the failing indexes could be set.
    engine::RefPtr<FailingTextures> gif = new FailingTextures();
    gif->release(); // the RefPtr holds the only reference
    gif->failing = {0, 1};
    ASSERT_TRUE(gif->init(path));
    EXPECT_EQ(gif->getFrames().size(), 3u);
    EXPECT_EQ(gif->getTotalDuration(), 300);
    EXPECT_EQ(gif->getShownIndex(), 2); // the first frame that has a picture
    // 50 ms belongs to frame 0, which has no picture. The index follows the time, while the sprite
    // keeps the picture of frame 2 shown before.
    gif->updateGif(50);
    EXPECT_EQ(gif->getShownIndex(), 0);
    EXPECT_EQ(gif->getSpriteFrame()->getTexture(), engine::TextureCache::getInstance().getTextureForKey(path + "_2"));

    engine::RefPtr<FailingTextures> none = new FailingTextures();
    none->release();
    none->failing = {0, 1, 2};
    // Without a single picture there is nothing to show, so init fails.
    EXPECT_FALSE(none->init(writeGif("none.gif", threeColours())));
}

} // namespace
