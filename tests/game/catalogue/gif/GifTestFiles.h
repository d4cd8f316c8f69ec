// Small GIF fixtures written at test time, and a way to open them as files.
#pragma once

#include "tests/support/GifWriter.h"
#include "tests/support/ScratchDirectory.h"

#include <cstdio>
#include <string>
#include <vector>

namespace gif_test {

using testing_support::GifFrameSpec;
using testing_support::GifSpec;
using testing_support::solidFrame;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
// Palette indices of the colours above in `palette()`.
constexpr uint8_t kRedIndex = 0, kGreenIndex = 1, kBlueIndex = 2, kWhiteIndex = 3;

inline std::vector<uint32_t> palette()
{
    return {kRed, kGreen, kBlue, kWhite};
}

// An RGBA pixel as 0xRRGGBBAA.
inline uint32_t rgba(uint32_t rgb, uint8_t alpha = 0xFF)
{
    return rgb << 8 | alpha;
}

inline std::string writeGif(const std::string& name, const GifSpec& spec)
{
    return testing_support::writeGifFile(testing_support::scratchDirectory() + name, spec);
}

inline std::FILE* openGif(const GifSpec& spec)
{
    static int serial = 0;
    return std::fopen(writeGif("movie" + std::to_string(++serial) + ".gif", spec).c_str(), "rb");
}

inline std::FILE* openBytes(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = testing_support::scratchDirectory() + name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return std::fopen(path.c_str(), "rb");
}

} // namespace gif_test
