// The counter bubble of the home room.
#include "game/scenes/BubbleLayer.h"

#include "engine/label/Label.h"
#include "engine/ui/ImageView.h"
#include "game/app/GameFont.h"

// Builds a fixed-size bubble with a picture and a centred label above it. create hands out an
// autoreleased object, or deletes it and returns nullptr if init fails; the text stays empty until
// setNumber is called.
BubbleLayer* BubbleLayer::create()
{
    auto* bubble = new BubbleLayer();
    if (bubble->init() && bubble->initBubble()) {
        bubble->autorelease();
        return bubble;
    }
    delete bubble;
    return nullptr;
}

bool BubbleLayer::initBubble()
{
    setContentSize({kSize, kSize});
    setTouchEnabled(false);
    if (auto* picture = engine::ui::ImageView::create(kPicture)) {
        picture->setPosition(kSize / 2, kSize / 2);
        addChild(picture);
    }
    // The line is 64 wide, more than the bubble's 46, and height 0 lets the text set its own
    // height.
    label_ = engine::Label::createWithTTF("", kGameFontFile, 22, {64, 0}, engine::TextHAlignment::CENTER);
    if (label_) {
        label_->setTextColor({255, 255, 255, 255});
        label_->setAnchorPoint({0.5f, 0.5f});
        label_->setPosition(kSize / 2, kSize / 2);
        addChild(label_, 1);
    }
    return true;
}

void BubbleLayer::setNumber(const std::string& text)
{
    // The label is null if its creation failed; the bubble then stays without a number.
    if (label_) label_->setString(text);
}

std::string BubbleLayer::boardText(int count)
{
    return count > 99 ? "99+" : std::to_string(count);
}
