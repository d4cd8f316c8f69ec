// The base of a decoded animation: the canvas it brings to the frame asked for.
#pragma once

#include "game/catalogue/gif/Bitmap.h"

class Movie {
public:
    virtual ~Movie() = default;

protected:
    // Brings `canvas` to the current frame; false when there is nothing to show.
    virtual bool onGetBitmap(Bitmap* canvas) = 0;

    Bitmap canvas_;
};
