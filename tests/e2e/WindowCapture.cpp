// XGetImage of one window, turned into RGBA whatever the visual's channel masks.
#include "tests/e2e/WindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace e2e {

namespace {

uint8_t channel(unsigned long pixel, unsigned long mask)
{
    // The count of trailing zeros is undefined for 0, so an empty mask returns early. Otherwise
    // mask 0xFF0000 keeps 0xF60000 of pixel 0xF69C3C, and the shift by 16 gives 0xF6.
    if (mask == 0) return 0;
    return uint8_t((pixel & mask) >> __builtin_ctzl(mask));
}

} // namespace

WindowPixels captureWindow(const std::string& display, unsigned long window)
{
    WindowPixels pixels;
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return pixels;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, window, &attributes)) {
        XImage* shot = XGetImage(x, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        // The size is set only once the image is there, so each failure leaves width 0 for the
        // caller to test. The display is closed on either path.
        if (shot) {
            pixels.width = shot->width;
            pixels.height = shot->height;
            pixels.rgba.resize(size_t(shot->width) * shot->height * 4);
            for (int y = 0; y < shot->height; ++y) {
                for (int column = 0; column < shot->width; ++column) {
                    unsigned long p = XGetPixel(shot, column, y);
                    // Four bytes per pixel, row by row: in a window 1136 wide, column 2 of row 1
                    // starts at (1136 + 2) * 4 = 4552.
                    uint8_t* out = &pixels.rgba[(size_t(y) * shot->width + column) * 4];
                    out[0] = channel(p, shot->red_mask);
                    out[1] = channel(p, shot->green_mask);
                    out[2] = channel(p, shot->blue_mask);
                    out[3] = 255;
                }
            }
            XDestroyImage(shot);
        }
    }
    XCloseDisplay(x);
    return pixels;
}

} // namespace e2e
