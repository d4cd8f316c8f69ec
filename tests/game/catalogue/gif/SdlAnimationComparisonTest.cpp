// Every composited frame of the fixtures beside SDL_image's own animation loader on the same file.
#include "game/catalogue/gif/GIFMovie.h"
#include "tests/game/catalogue/gif/GifFixtureSet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace gif_test;

// Pixels that differ between the two, counting every fully transparent pixel as one colour.
int differingPixels(const Bitmap& ours, SDL_Surface* theirs)
{
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(theirs, SDL_PIXELFORMAT_RGBA32, 0);
    int differing = 0;
    for (int y = 0; y < ours.height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < ours.width; ++x) {
            const uint8_t* a = const_cast<Bitmap&>(ours).getAddr(x, y);
            const uint8_t* b = row + x * 4;
            const bool bothClear = a[3] == 0 && b[3] == 0;
            if (!bothClear && !std::equal(a, a + 4, b)) ++differing;
        }
    }
    SDL_FreeSurface(rgba);
    return differing;
}

TEST(SdlAnimationComparisonTest, CompositedFramesMatchExceptWhereOurRulesDiffer)
{
    // Where the two loaders part ways, and why ours is right for this game:
    const std::map<std::string, std::string> expectedToDiffer = {
        // SDL_image clears a disposed rectangle to opaque black; we paint it with the file's
        // background colour, since the first frame is opaque and the file has a global map.
        {"disposal2", "background-coloured clearing"},
    };
    for (const NamedGif& fixture : fixtureSet()) {
        const std::string path = writeGif(fixture.name + ".gif", fixture.spec);
        IMG_Animation* theirs = IMG_LoadAnimation(path.c_str());
        ASSERT_NE(theirs, nullptr) << fixture.name << ": " << IMG_GetError();
        auto ours = GIFMovie::create(std::fopen(path.c_str(), "rb"));
        ASSERT_TRUE(ours) << fixture.name;
        ASSERT_EQ(ours->getFrameCount(), theirs->count) << fixture.name;
        int differing = 0;
        for (int i = 0; i < theirs->count; ++i) {
            GifFrame frame = ours->getGifFrameByIndex(i);
            ASSERT_TRUE(frame.bitmap) << fixture.name << " frame " << i;
            const int here = differingPixels(*frame.bitmap, theirs->frames[i]);
            differing += here;
            if (!expectedToDiffer.count(fixture.name)) {
                EXPECT_EQ(here, 0) << fixture.name << " frame " << i;
            }
        }
        if (expectedToDiffer.count(fixture.name)) {
            EXPECT_GT(differing, 0) << fixture.name << " now agrees with SDL";
        }
        IMG_FreeAnimation(theirs);
    }
}

} // namespace
