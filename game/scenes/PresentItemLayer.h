// One prize card of a gift box: the prize's picture and the mark that the player owns it.
#pragma once

#include "engine/ui/Layout.h"
#include "game/catalogue/OnlineImageView.h"
#include "game/protocol/messages/KessaHouseRecords.h"

class ActivityIndicator;
class MaterialBase;

class PresentItemLayer : public engine::ui::Layout, public OnlineImageViewDelegate {
public:
    static constexpr const char* kPlaceholder = "userinterface/bonus/bonus_detail_itemsbg.png";
    static engine::Size LayerSize() { return {118, 118}; }

    static PresentItemLayer* create();
    ~PresentItemLayer() override;

    void setLotteryPrize(const KessaHouse::stLotteryPrize& prize);
    const KessaHouse::stLotteryPrize& getLotteryPrize() const { return prize_; }
    void setIsOwn(bool own);
    bool isOwn() const;
    // The decoration of the prize's ID, else the clothing item; nullptr when neither.
    static MaterialBase* getMaterialBase(const KessaHouse::stLotteryPrize& prize);

    OnlineImageView* getImageView() const { return image_; }
    ActivityIndicator* getIndicator() const { return indicator_; }

    void OnlineImageViewDidBeginDownloadingImage(OnlineImageView* view, const std::string& url) override;
    void OnlineImageViewDidFailToDownloadImage(OnlineImageView* view, const std::string& url) override;
    void OnlineImageViewDidFinishDownloadingImage(OnlineImageView* view, const std::string& url,
                                                  const std::string& path) override;

private:
    bool initCard();

    KessaHouse::stLotteryPrize prize_{};
    std::string iconUrl_; // the only address whose downloads concern this card
    engine::ui::Widget* owned_ = nullptr;
    OnlineImageView* image_ = nullptr;
    ActivityIndicator* indicator_ = nullptr;
};
