// One gift box card in the gift-box row: the box's picture and, once it has arrived, its price.
#pragma once

#include "engine/ui/Layout.h"
#include "game/catalogue/OnlineImageView.h"
#include "game/protocol/messages/KessaHouseRecords.h"

class ActivityIndicator;
namespace engine::ui {
class Text;
}

class PresentBoxLayer : public engine::ui::Layout, public OnlineImageViewDelegate {
public:
    static engine::Size LayerSize() { return {324, 406}; }

    static PresentBoxLayer* create();
    ~PresentBoxLayer() override;

    // The tag of the card's touch target (the layout's root).
    void setIndex(int index);
    // The callback hears the root widget's touch events.
    void addPresentTouchEvent(ccWidgetTouchCallback callback);
    void setLotteryItem(const KessaHouse::stLotteryItem& box);
    const KessaHouse::stLotteryItem& getLotteryItem() const { return box_; }

    engine::ui::Widget* getRoot() const { return root_; }
    engine::ui::Widget* getPricePanel() const { return pricePanel_; }
    engine::ui::Text* getPriceLabel() const { return priceLabel_; }
    OnlineImageView* getImageView() const { return image_; }
    ActivityIndicator* getIndicator() const { return indicator_; }

    void OnlineImageViewDidBeginDownloadingImage(OnlineImageView* view, const std::string& url) override;
    void OnlineImageViewDidFailToDownloadImage(OnlineImageView* view, const std::string& url) override;
    void OnlineImageViewDidFinishDownloadingImage(OnlineImageView* view, const std::string& url,
                                                  const std::string& path) override;

private:
    bool initCard();
    void showPrice(bool shown);

    KessaHouse::stLotteryItem box_{};
    engine::ui::Widget* root_ = nullptr;
    engine::ui::Widget* pricePanel_ = nullptr;
    engine::ui::Text* priceLabel_ = nullptr;
    engine::ui::Widget* flag_ = nullptr;
    OnlineImageView* image_ = nullptr;
    ActivityIndicator* indicator_ = nullptr;
};
