// Card pictures.
#include "game/scenes/CardPicture.h"

#include "engine/ui/Widget.h"
#include "game/app/ActivityIndicator.h"

// Adds a centred online image and a spinner to a card's area and returns both pointers, so that
// the caller can start the download and drive the spinner; area must not be null.
CardPicture addCardPicture(engine::ui::Widget* area, engine::Size size, OnlineImageViewDelegate* delegate,
                           const char* placeholder)
{
    CardPicture picture;
    picture.image = OnlineImageView::create();
    if (placeholder) {
        picture.image->setPlacehold(placeholder);
        picture.image->loadTexture(placeholder);
    }
    picture.image->setSize(size);
    picture.image->setAnchorPoint({0.5f, 0.5f});
    picture.image->setPosition({size.width / 2, size.height / 2});
    picture.image->setTouchEnabled(false);
    picture.image->delegate = delegate;
    // Added before the indicator, so the spinner is drawn over the picture.
    area->addChild(picture.image);
    picture.indicator = ActivityIndicator::create();
    picture.indicator->setPosition({size.width / 2, size.height / 2});
    picture.indicator->setHidenWhenStop(true);
    area->addChild(picture.indicator);
    return picture;
}
