// Prize cards.
#include "game/scenes/PresentItemLayer.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/ActivityIndicator.h"
#include "game/scenes/CardPicture.h"
#include "game/catalogue/ResTable.h"
#include "game/catalogue/MaterialBase.h"
#include "game/avatar/ClothingMaterial.h"
#include "game/room/DecorationItem.h"

#include <string>

namespace {
constexpr int kPictureTag = 181;
constexpr int kOwnedTag = 182;
} // namespace

// Building takes two steps, since a constructor cannot report a missing layout. A card that fails
// either step is deleted here and the caller gets null.
PresentItemLayer* PresentItemLayer::create()
{
    auto* card = new PresentItemLayer();
    if (card->init() && card->initCard()) {
        card->autorelease();
        return card;
    }
    delete card;
    return nullptr;
}

PresentItemLayer::~PresentItemLayer()
{
    // Something else may still hold a reference to the picture when the card goes; with the
    // delegate left set, its next download event would call a destroyed object.
    if (image_) image_->delegate = nullptr;
}

// Only a missing layout file makes the card fail. Without a picture area the card is still made,
// with image_ and indicator_ null, which is why the methods below test both.
bool PresentItemLayer::initCard()
{
    setTouchEnabled(true);
    setContentSize(LayerSize());
    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile("PresentItemLayer_1.json");
    if (!root) return false;
    addChild(root);
    engine::ui::Widget* picture = root->seekWidgetByTag(kPictureTag);
    owned_ = root->seekWidgetByTag(kOwnedTag);
    if (owned_) owned_->setVisible(false);
    if (!picture) {
        engine::log("PresentItemLayer: no picture area in PresentItemLayer_1.json");
        return true;
    }
    const CardPicture card = addCardPicture(picture, LayerSize(), this, kPlaceholder);
    image_ = card.image;
    indicator_ = card.indicator;
    return true;
}

MaterialBase* PresentItemLayer::getMaterialBase(const KessaHouse::stLotteryPrize& prize)
{
    ResTable* table = ResTable::getInstance();
    if (DecorationItem* decoration = table->getDecorationItemById(prize.itemId)) return decoration;
    return table->getClothItemById(prize.itemId);
}

// A local icon file wins over the download. The owned mark is set before the material lookup, so a
// prize the catalogue does not know still shows it.
void PresentItemLayer::setLotteryPrize(const KessaHouse::stLotteryPrize& prize)
{
    prize_ = prize;
    setIsOwn(prize.flag);
    MaterialBase* material = getMaterialBase(prize);
    if (!material || !image_) return;
    const std::string icon = material->getIconFile();
    if (!icon.empty() && engine::FileUtils::getInstance()->isFileExist(icon)) {
        image_->loadTexture(icon);
        return;
    }
    // Stored before the download is requested, because the delegate methods compare each event's
    // address with it and would ignore an event raised during the call.
    iconUrl_ = material->getIconUrl();
    image_->setImageURL(iconUrl_, std::to_string(prize.itemId));
}

void PresentItemLayer::setIsOwn(bool own)
{
    if (owned_) owned_->setVisible(own);
}

// Reads the mark's visibility, not the prize's flag; without a mark in the layout the answer is
// false.
bool PresentItemLayer::isOwn() const
{
    return owned_ && owned_->isVisible();
}

// The address test keeps a late event for an earlier prize's picture from starting the spinner.
void PresentItemLayer::OnlineImageViewDidBeginDownloadingImage(OnlineImageView*, const std::string& url)
{
    if (url == iconUrl_ && indicator_) indicator_->startAnimating();
}

void PresentItemLayer::OnlineImageViewDidFailToDownloadImage(OnlineImageView*, const std::string& url)
{
    if (url != iconUrl_) return;
    if (indicator_) indicator_->stopAnimating();
    if (image_) image_->loadTexture(kPlaceholder);
}

void PresentItemLayer::OnlineImageViewDidFinishDownloadingImage(OnlineImageView*, const std::string& url,
                                                                const std::string&)
{
    if (url == iconUrl_ && indicator_) indicator_->stopAnimating();
}
