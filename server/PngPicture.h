// A plain square PNG: the stand-in avatar picture of an account that has uploaded none.
#pragma once

#include <cstdint>
#include <string>

namespace server {

// size × size pixels, RGB, a colour of its own per seed with a lighter disc in the middle.
std::string avatarPng(int size, uint64_t seed);

bool isPng(const std::string& data);
bool isJpeg(const std::string& data);

} // namespace server
