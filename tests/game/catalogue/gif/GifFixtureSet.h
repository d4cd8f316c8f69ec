// The named GIF fixtures that the comparison with SDL_image, the fuzz seeds and the benchmark share.
#pragma once

#include "tests/game/catalogue/gif/GifTestFiles.h"

#include <string>
#include <vector>

namespace gif_test {

// Builds a list of small GIF specs, each with a name. Each one starts from `base()`, gets frames
// adjusted by `framed()`, and goes into the list under a name that its users turn into a file
// name, so names have to be unique and fit for a path. The comparison test also looks fixtures up
// by name, so renaming one means changing its table of expected differences too.
struct NamedGif {
    std::string name;
    GifSpec spec;
};

inline std::vector<NamedGif> fixtureSet()
{
    std::vector<NamedGif> set;
    auto base = [](int w, int h, uint8_t background = kBlueIndex) {
        GifSpec spec;
        spec.width = w;
        spec.height = h;
        spec.globalMap = palette();
        spec.background = background;
        return spec;
    };
    // Sets all three values on its copy of the frame, so a transparent index given to the frame
    // earlier is lost unless it is passed here. Interlacing and local maps are kept.
    auto framed = [](GifFrameSpec frame, int disposal, int delay, int transparent = -1) {
        frame.disposal = disposal;
        frame.delay = delay;
        frame.transparentIndex = transparent;
        return frame;
    };
    {
        GifSpec s = base(6, 4);
        s.frames = {framed(solidFrame(0, 0, 6, 4, kRedIndex), 0, 0), framed(solidFrame(1, 1, 2, 2, kGreenIndex), 1, 2),
                    framed(solidFrame(3, 1, 2, 2, kBlueIndex), 1, 7)};
        set.push_back({"delays", s});
    }
    for (int disposal : {0, 1, 2, 3}) {
        GifSpec s = base(30, 6);
        GifFrameSpec dot = solidFrame(0, 0, 1, 1, kWhiteIndex);
        // The green frame carries the disposal under test. The transparent dot after it draws
        // nothing and so exposes the result, and the blue frame checks that drawing goes on
        // correctly from there.
        s.frames = {framed(solidFrame(0, 0, 30, 6, kRedIndex), 0, 10),
                    framed(solidFrame(10, 1, 6, 4, kGreenIndex), disposal, 10),
                    framed(dot, 0, 10, kWhiteIndex), framed(solidFrame(20, 2, 4, 2, kBlueIndex), 0, 10)};
        set.push_back({"disposal" + std::to_string(disposal), s});
    }
    {
        GifSpec s = base(8, 8);
        GifFrameSpec holes = solidFrame(0, 0, 8, 8, kGreenIndex);
        // Every third pixel is a hole. As 3 does not divide the width of 8, the holes shift from
        // row to row instead of forming columns.
        for (std::size_t i = 0; i < holes.indices.size(); i += 3) holes.indices[i] = kWhiteIndex;
        s.frames = {framed(holes, 0, 10, kWhiteIndex), framed(solidFrame(2, 2, 4, 4, kRedIndex), 0, 10)};
        set.push_back({"transparent-global", s});
        GifSpec local = s;
        local.globalMap.clear();
        // The same colours move from the global map to each frame, so the indices keep their
        // meaning and only the place of the map changes.
        for (auto& frame : local.frames) frame.localMap = palette();
        set.push_back({"transparent-local", local});
    }
    {
        GifSpec s = base(5, 13);
        GifFrameSpec stripes = solidFrame(0, 0, 5, 13, 0);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 5; ++x) stripes.indices[std::size_t(y * 5 + x)] = uint8_t((x + 2 * y) % 4);
        stripes.interlaced = true;
        s.frames = {framed(stripes, 0, 10), framed(solidFrame(1, 3, 3, 5, kWhiteIndex), 0, 10)};
        s.frames[1].interlaced = true;
        set.push_back({"interlaced", s});
    }
    {
        GifSpec s = base(6, 6);
        GifFrameSpec own = solidFrame(1, 1, 4, 4, 1);
        // Neither colour is in the global map, where index 1 would be green, so using the wrong
        // map is visible.
        own.localMap = {0x102030, 0xA0B0C0};
        s.frames = {framed(solidFrame(0, 0, 6, 6, kRedIndex), 0, 10), framed(own, 0, 10)};
        set.push_back({"local-map", s});
    }
    {
        GifSpec s = base(4, 4);
        s.frames = {framed(solidFrame(0, 0, 4, 4, kGreenIndex), 0, 10)};
        set.push_back({"single", s});
    }
    return set;
}

} // namespace gif_test
