// Fuzz target: decode any bytes as a GIF and composite every frame, within the size caps.
#include "game/catalogue/gif/GIFMovie.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    auto movie = GIFMovie::create(file);
    if (!movie) return 0;
    for (int i = 0; i < movie->getFrameCount(); ++i) movie->getGifFrameByIndex(i);
    // Once more from the start: the wrap-around path.
    if (movie->getFrameCount() > 1) movie->getGifFrameByIndex(0);
    return 0;
}
