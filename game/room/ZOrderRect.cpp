// Textual form of a box.
#include "game/room/ZOrderRect.h"

#include <cstdio>

namespace ZOrderSort {

// Formats a box with one decimal per field; text longer than the buffer is cut off by snprintf,
// not written past its end.
std::string toString(const Rect& r)
{
    char text[256];
    std::snprintf(text, sizeof text, "<x: %.1f, y: %.1f, z: %.1f, xw: %.1f, yl: %.1f, zh: %.1f>",
                  double(r.x), double(r.y), double(r.z), double(r.xw), double(r.yl), double(r.zh));
    return text;
}

} // namespace ZOrderSort
