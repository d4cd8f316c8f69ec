// The downloaded picture of a gift-box card and the spinner shown while it arrives.
#pragma once

#include "engine/base/Geometry.h"
#include "game/catalogue/OnlineImageView.h"

class ActivityIndicator;
namespace engine::ui {
class Widget;
}

struct CardPicture {
    OnlineImageView* image = nullptr;
    ActivityIndicator* indicator = nullptr;
};

// Both fill `size` centred in `area`; the image does not take touches so the card under it
// does. A placeholder, when given, shows until the download replaces it.
CardPicture addCardPicture(engine::ui::Widget* area, engine::Size size, OnlineImageViewDelegate* delegate,
                           const char* placeholder = nullptr);
