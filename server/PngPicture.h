// The pictures the server draws itself: the stand-in avatar of an account, the picture of a
// verification code.
#pragma once

#include <cstdint>
#include <string>

namespace server {

// size × size pixels, RGB, a colour of its own per seed with a lighter disc in the middle.
std::string avatarPng(int size, uint64_t seed);

// An RGB picture of width × height, rows top to bottom, as a PNG file.
std::string rgbPng(int width, int height, const std::string& rgb);
// The digits drawn as seven-segment figures on noise, jittered by seed.
std::string codePng(const std::string& digits, uint32_t seed);

bool isPng(const std::string& data);
bool isJpeg(const std::string& data);

} // namespace server
