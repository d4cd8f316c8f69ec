// Checks made before the game starts, each turning a silent misbehaviour into one clear line.
#pragma once

#include <string>

namespace engine {

// True when `path` is (or can be made into) a directory the process can create, write and remove
// files in; otherwise false with the reason ("not a directory", "Permission denied", ...).
bool checkWritableDirectory(const std::string& path, std::string* reason);

// True when SDL's video driver is one that shows nothing (offscreen, dummy): SDL falls back to
// these by itself when no display can be reached.
bool isInvisibleVideoDriver(const char* driverName);

// The line printed when a windowed run finds no display.
inline constexpr const char* kNoDisplayMessage = "no display: run with --headless, or set DISPLAY";

} // namespace engine
