// Reads a window's pixels back from an X server (kept apart: Xlib's macros clash with GoogleTest).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // top row first, alpha 255
};

// The window's content on `display`; empty (width 0) when the display or the window cannot be read.
WindowPixels captureWindow(const std::string& display, unsigned long window);

} // namespace e2e
