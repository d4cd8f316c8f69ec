// Gift box cards.
#include "game/scenes/PresentBoxLayer.h"

#include "engine/base/Log.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "game/app/ActivityIndicator.h"
#include "game/scenes/CardPicture.h"

#include <string>

namespace {
// Shows one gift box as a card whose price stays hidden until the picture has arrived.
// setLotteryItem stores the box and starts the picture; the image view then reports back through
// the three delegate methods, which run the spinner and switch the price.
constexpr int kPictureTag = 136;
constexpr int kPricePanelTag = 137;
constexpr int kPriceLabelTag = 140;
constexpr int kFlagTag = 141;
} // namespace

PresentBoxLayer* PresentBoxLayer::create()
{
    auto* card = new PresentBoxLayer();
    if (card->init() && card->initCard()) {
        card->autorelease();
        return card;
    }
    delete card;
    return nullptr;
}

PresentBoxLayer::~PresentBoxLayer()
{
    // The image view keeps a plain pointer to this card, so it is cleared before the card goes.
    if (image_) image_->delegate = nullptr;
}

bool PresentBoxLayer::initCard()
{
    setTouchEnabled(true);
    setContentSize(LayerSize());
    root_ = engine::ui::LayoutReader::widgetFromFile("PresentBoxUI_1.json");
    if (!root_) return false;
    addChild(root_);
    root_->setTouchEnabled(true);
    pricePanel_ = root_->seekWidgetByTag(kPricePanelTag);
    priceLabel_ = dynamic_cast<engine::ui::Text*>(root_->seekWidgetByTag(kPriceLabelTag));
    flag_ = root_->seekWidgetByTag(kFlagTag);
    showPrice(false);
    engine::ui::Widget* picture = root_->seekWidgetByTag(kPictureTag);
    if (!picture) {
        engine::log("PresentBoxLayer: no picture area in PresentBoxUI_1.json");
        // The card is still usable without a picture area: it takes touches and holds its box.
        // With no download to finish, its price stays hidden.
        return true;
    }
    const CardPicture card = addCardPicture(picture, LayerSize(), this);
    image_ = card.image;
    indicator_ = card.indicator;
    return true;
}

void PresentBoxLayer::setIndex(int index)
{
    if (root_) root_->setTag(index);
}

void PresentBoxLayer::addPresentTouchEvent(ccWidgetTouchCallback callback)
{
    if (root_) root_->addTouchEventListener(std::move(callback));
}

void PresentBoxLayer::setLotteryItem(const KessaHouse::stLotteryItem& box)
{
    // The box is stored before the picture is requested, because the delegate methods compare each
    // url with box_.imageUrl and would drop a report that came in during the call.
    box_ = box;
    if (priceLabel_) priceLabel_->setString(std::to_string(box.price));
    if (image_) image_->setImageURL(box.imageUrl, true);
}

void PresentBoxLayer::showPrice(bool shown)
{
    if (pricePanel_) pricePanel_->setVisible(shown);
    if (flag_) flag_->setVisible(shown);
}

void PresentBoxLayer::OnlineImageViewDidBeginDownloadingImage(OnlineImageView*, const std::string& url)
{
    // A card can be given another box while a picture is loading. A report for the earlier box's
    // url must not touch the spinner or price of the current one.
    if (url != box_.imageUrl) return;
    if (indicator_) indicator_->startAnimating();
    showPrice(false);
}

void PresentBoxLayer::OnlineImageViewDidFailToDownloadImage(OnlineImageView*, const std::string& url)
{
    if (url != box_.imageUrl) return;
    if (indicator_) indicator_->stopAnimating();
    showPrice(false);
}

void PresentBoxLayer::OnlineImageViewDidFinishDownloadingImage(OnlineImageView*, const std::string& url,
                                                               const std::string&)
{
    if (url != box_.imageUrl) return;
    if (indicator_) indicator_->stopAnimating();
    showPrice(true);
}
