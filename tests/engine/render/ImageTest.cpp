// Image decoding, raw pixels and the PNG / JPG round trips.
#include "tests/support/ScratchDirectory.h"
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace {

// Checks that pixels survive being encoded, written and decoded, and that bad input is turned
// away. Images are built from raw RGBA bytes, saved to a scratch directory and loaded into a
// second Image, so the comparison sees what the file holds and not what was in memory. PNG must
// give back exact values, while JPG loses alpha and is compared within a tolerance.
engine::RefPtr<engine::Image> twoPixels()
{
    // Opaque orange, then half-transparent white.
    const uint8_t pixels[] = {255, 128, 0, 255, 255, 255, 255, 128};
    engine::RefPtr<engine::Image> image = engine::Image::create();
    EXPECT_TRUE(image->initWithRawData(pixels, 2, 1));
    return image;
}

TEST(ImageTest, RawPixelsRoundTripThroughPng)
{
    auto image = twoPixels();
    std::string path = testing_support::scratchDirectory() + "image_round_trip.png";
    ASSERT_TRUE(image->saveToFile(path));
    engine::RefPtr<engine::Image> loaded = engine::Image::create();
    ASSERT_TRUE(loaded->initWithImageFile(path));
    EXPECT_EQ(loaded->getWidth(), 2);
    EXPECT_EQ(loaded->getHeight(), 1);
    // pixelAt packs red into the highest byte and alpha into the lowest, so 255, 128, 0, 255 reads
    // as 0xFF8000FF.
    EXPECT_EQ(loaded->pixelAt(0, 0), 0xFF8000FFu);
    EXPECT_EQ(loaded->pixelAt(1, 0), 0xFFFFFF80u);
    std::remove(path.c_str());
}

TEST(ImageTest, JpgIsFlattenedOverBlack)
{
    // Uniform, so that chroma subsampling does not mix neighbours in.
    std::vector<uint8_t> pixels(16 * 16 * 4, 255);
    // Starts at byte 3 and steps by 4, which touches the alpha of each pixel and leaves the
    // colours at 255.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 128;
    engine::RefPtr<engine::Image> image = engine::Image::create();
    ASSERT_TRUE(image->initWithRawData(pixels.data(), 16, 16));
    std::string path = testing_support::scratchDirectory() + "image_flat.jpg";
    ASSERT_TRUE(image->saveToFile(path));
    engine::RefPtr<engine::Image> loaded = engine::Image::create();
    ASSERT_TRUE(loaded->initWithImageFile(path));
    uint32_t half = loaded->pixelAt(8, 8);
    EXPECT_EQ(half & 0xFF, 0xFFu); // no alpha in a JPG
    // White at alpha 128 over black gives 255 × 128 / 255 = 128; the margin of 3 allows for lossy
    // compression.
    EXPECT_NEAR(int(half >> 24), 128, 3);
    EXPECT_NEAR(int((half >> 8) & 0xFF), 128, 3);
    std::remove(path.c_str());
}

TEST(ImageTest, MissingOrUndecodableInputIsRefused)
{
    engine::RefPtr<engine::Image> image = engine::Image::create();
    EXPECT_FALSE(image->initWithImageFile("/nonexistent/picture.png"));
    std::string junk = testing_support::scratchDirectory() + "junk.png";
    std::ofstream(junk) << "not a picture";
    // This file exists, so the refusal has to come from decoding and not from opening it.
    EXPECT_FALSE(image->initWithImageFile(junk));
    EXPECT_FALSE(image->initWithRawData(nullptr, 2, 2));
    const uint8_t one[4] = {};
    EXPECT_FALSE(image->initWithRawData(one, 0, 1));
    // After all the refused calls the image still holds nothing, and an image without pixels
    // cannot be saved.
    EXPECT_TRUE(image->isEmpty());
    EXPECT_FALSE(image->saveToFile(testing_support::scratchDirectory() + "empty.png"));
    std::remove(junk.c_str());
}

} // namespace
