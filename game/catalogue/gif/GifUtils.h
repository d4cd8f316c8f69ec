// Telling a GIF file by its signature, without moving the file's position.
#pragma once

#include <cstdio>

namespace GifUtils {

// True when the six bytes at the current position are "GIF87a", "GIF89a" or "GIFVER".
bool isGifFile(std::FILE* file);

} // namespace GifUtils
