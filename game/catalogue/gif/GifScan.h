// A walk over a GIF file's blocks that refuses sizes too large to decode, before giflib allocates.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct GifLimits {
    // No side of the logical screen or of a frame, nor a frame's far edge, beyond this.
    int maxSide = 4096;
    // Canvases, one texture per frame and the decoded rasters, all together.
    std::size_t maxBytes = std::size_t(256) << 20;
};

struct GifScanResult {
    bool acceptable = false;
    std::string reason; // why it was refused; empty when acceptable
    int frameCount = 0;
};

// Reads from the current position to the trailer (or the end) and puts the position back.
// A file that ends early is acceptable here: the decoder reports it.
GifScanResult scanGifBlocks(std::FILE* file, const GifLimits& limits = GifLimits());
