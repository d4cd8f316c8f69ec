// GIF files built frame by frame with giflib's encoder, for fixtures and benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct GifFrameSpec {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices; // width × height, top row first
    int delay = 10;               // hundredths of a second
    int disposal = 0;
    int transparentIndex = -1;    // -1: the frame is not transparent
    bool graphicControl = true;   // false: no graphic control block at all
    bool interlaced = false;
    std::vector<uint32_t> localMap; // 0xRRGGBB, padded to a power of two; empty: none
};

struct GifSpec {
    int width = 0, height = 0;
    std::vector<uint32_t> globalMap; // empty: no global colour map
    int background = 0;
    std::vector<GifFrameSpec> frames;
};

// A frame filling `width` × `height` at (left, top) with one colour index.
GifFrameSpec solidFrame(int left, int top, int width, int height, uint8_t index);

std::vector<uint8_t> encodeGif(const GifSpec& spec);
// The same bytes in a string, as HTTP bodies are given.
std::string encodeGifText(const GifSpec& spec);
// Writes the encoded file; returns `path`.
std::string writeGifFile(const std::string& path, const GifSpec& spec);

} // namespace testing_support
