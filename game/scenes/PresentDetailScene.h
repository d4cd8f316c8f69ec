// A gift box's detail screen: its prizes, buying a draw, the draw animation and the prize.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Layer.h"
#include "game/protocol/messages/KessaHouseRecords.h"

namespace engine::armature {
class Armature;
}
namespace engine::ui {
class ImageView;
class ScrollView;
class Text;
class Widget;
} // namespace engine::ui
class IndicatorLayer;
class MaterialBase;

// Layer for one gift box. PresentScene creates it, hands it the points text and the box's record,
// and only then adds it to a new scene and pushes that scene, so both are in place before the
// enter callbacks run.
class PresentDetailScene : public engine::Layer {
public:
    // Description, texture sheet and frame index of one armature animation. The index holds places
    // within the image, so the three have to be exchanged together.
    static constexpr const char* kAnimationExport = "Animation/BonusGiftAnimation/BonusGiftAnimation.ExportJson";
    static constexpr const char* kAnimationImage = "Animation/BonusGiftAnimation/BonusGiftAnimation0.png";
    static constexpr const char* kAnimationIndex = "Animation/BonusGiftAnimation/BonusGiftAnimation0.plist";
    static constexpr const char* kScheduleKey = "PageViewManagerScheduler";

    static engine::Scene* createScene();
    // Callers must expect null: PresentScene then stays on its own screen instead of pushing an
    // empty one.
    static PresentDetailScene* create();
    ~PresentDetailScene() override;

    void setMoney(const std::string& text);
    void setLotteryItem(const KessaHouse::stLotteryItem& box);
    // Refers to the layer's own record, so the reference ends with the layer. The record is
    // value-initialised and can be read before a box is set.
    const KessaHouse::stLotteryItem& getLotteryItem() const { return box_; }
    void reloadData();
    void selectLottery(const KessaHouse::stLotteryPrize& prize);
    static MaterialBase* getMaterialBase(const KessaHouse::stLotteryPrize& prize);
    void animateBuyLottery(const KessaHouse::stLotteryPrize& prize);
    void stopAnimation();
    void displayDecoScene();
    void displayClosetScene();

    void onEnterTransitionDidFinish() override;

    // What the buy button does: a request, or the all-owned toast.
    // A new press makes a new purchase ID; a retry after a failed send or a lost reply keeps
    // it, so the server does not charge the same purchase twice.
    void buy(bool retry = false);

    // This getter and those below hand out plain pointers that start as null, so test them before
    // use.
    engine::ui::Widget* getPointsPanel() const { return pointsPanel_; }
    engine::ui::Text* getPointsLabel() const { return pointsLabel_; }
    engine::ui::Widget* getRetryPanel() const { return retryPanel_; }
    engine::ui::Widget* getContentPanel() const { return content_; }
    engine::ui::ScrollView* getPrizeRow() const { return prizeRow_; }
    engine::ui::Widget* getBuyButton() const { return buyButton_; }
    engine::ui::Widget* getWinDialog() const { return winDialog_; }
    engine::ui::Widget* getLoseDialog() const { return loseDialog_; }
    engine::ui::Widget* getAnimationPanel() const { return animationPanel_; }
    engine::ui::Widget* getShine() const { return shine_; }
    engine::ui::Text* getPrizeName() const { return prizeName_; }
    engine::ui::ImageView* getPrizePicture() const { return prizePicture_; }
    engine::armature::Armature* getAnimation() const { return animation_; }
    IndicatorLayer* getIndicator() const { return indicator_; }
    int64_t getPurchaseId() const { return purchaseId_; }

private:
    bool initScene();
    // Has the parameter pair that PresentWidgets::listen passes on: result, then error code.
    void onPurchase(int result, int error);
    void onDrawEnded(const KessaHouse::S2C_BuyLottery& reply);
    void openPrize();

    KessaHouse::stLotteryItem box_{};
    // Kept in the layer and not in buy, because a retry is a separate call that has to find the ID
    // of the press before it.
    int64_t purchaseId_ = 0;
    // The widget pointers from here on hold no reference; they are usable only as long as the
    // widget tree keeps the widgets.
    engine::ui::Widget* pointsPanel_ = nullptr;
    engine::ui::Text* pointsLabel_ = nullptr;
    engine::ui::Widget* retryPanel_ = nullptr;
    engine::ui::Widget* content_ = nullptr;
    engine::ui::ScrollView* prizeRow_ = nullptr;
    engine::ui::Widget* buyButton_ = nullptr;
    engine::ui::Text* priceLabel_ = nullptr;
    engine::ui::Text* nameLabel_ = nullptr;
    engine::ui::Text* descriptionLabel_ = nullptr;
    engine::ui::Widget* winDialog_ = nullptr;
    engine::ui::Widget* loseDialog_ = nullptr;
    engine::ui::Widget* animationPanel_ = nullptr;
    engine::armature::Armature* animation_ = nullptr;
    engine::ui::ImageView* prizePicture_ = nullptr;
    engine::ui::Widget* shine_ = nullptr;
    engine::ui::Widget* pictureHolder_ = nullptr;
    engine::ui::Widget* pop_ = nullptr;
    engine::ui::Text* prizeName_ = nullptr;
    IndicatorLayer* indicator_ = nullptr;
    // The RefPtr keeps the listener object alive but does not stand for its registration. Dropping
    // it leaves the listener with the dispatcher; PresentWidgets::forget ends both.
    engine::RefPtr<engine::EventListenerCustom> purchaseListener_;
    engine::RefPtr<engine::EventListenerCustom> pointsListener_;
    // The enter callback runs again when a scene pushed over this one is popped; a flag like this
    // tells the first arrival from a return.
    bool firstEntry_ = true;
};
