// The window every drawing bench measures in: hidden, 1136 × 640, on SDL's offscreen driver
// unless SDL_VIDEODRIVER picks another.
#pragma once

#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>

namespace bench {

struct BenchWindow {
    BenchWindow()
    {
        if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        window = SDL_CreateWindow("bench", 0, 0, 1136, 640, SDL_WINDOW_HIDDEN | engine::SdlRenderer::windowFlags());
        renderer = engine::SdlRenderer::create(window);
    }
    SDL_Window* window = nullptr;
    std::unique_ptr<engine::SdlRenderer> renderer;
};

} // namespace bench
