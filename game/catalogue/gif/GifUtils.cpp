// The GIF signature test; the position is put back whatever was read.
#include "game/catalogue/gif/GifUtils.h"

#include <cstring>

namespace GifUtils {

bool isGifFile(std::FILE* file)
{
    if (!file) return false;
    const long start = std::ftell(file);
    char head[6];
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    if (start >= 0) std::fseek(file, start, SEEK_SET);
    if (got != sizeof head) return false;
    return std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0 ||
           std::memcmp(head, "GIFVER", 6) == 0;
}

} // namespace GifUtils
