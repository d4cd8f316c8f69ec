// The gift box detail screen.
#include "game/scenes/PresentDetailScene.h"

#include "engine/actions/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/EventNames.h"
#include "game/app/ScreenHooks.h"
#include "game/app/Toast.h"
#include "game/avatar/CharacterManager.h"
#include "game/avatar/ClothingMaterial.h"
#include "game/catalogue/ResTable.h"
#include "game/room/DecorationItem.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/PresentItemLayer.h"
#include "game/scenes/PresentLayout.h"
#include "game/scenes/PresentWidgets.h"

#include <algorithm>
#include <ctime>
#include <random>

namespace {
// Shows one gift box with its prizes and carries out a purchase from the tap to the prize. buy
// sends the request, onPurchase reads the answer and plays the draw animation, and onDrawEnded
// opens the win or lose dialog; from the win dialog openPrize leads to the editor or closet. The
// box has to be set before the screen's first transition ends, because the texts and the prize row
// are filled then. A failed request swaps the content for the retry panel.
constexpr int kMainTag = 160;
constexpr int kBackTag = 166;
constexpr int kPointsPanelTag = 167;
constexpr int kPointsLabelTag = 168;
constexpr int kRetryPanelTag = 293;
constexpr int kRetryTag = 296;
constexpr int kContentTag = 169;
constexpr int kPrizeRowTag = 177;
constexpr int kBuyTag = 172;
constexpr int kPriceTag = 175;
constexpr int kDescriptionTag = 170;
constexpr int kNameTag = 171;
constexpr int kWinTag = 204;
constexpr int kLoseTag = 214;
constexpr int kAnimationPanelTag = 220;
constexpr int kWinButtonsTag = 213;
constexpr int kWinCloseTag = 211;
constexpr int kOpenTag = 212;
constexpr int kPrizeNameTag = 209;
constexpr int kPictureGroupTag = 205;
constexpr int kShineTag = 206;
constexpr int kPictureHolderTag = 208;
constexpr int kPopTag = 207;
constexpr int kLoseCloseTag = 218;
constexpr int kAnimationHolderTag = 222;
// Compared with the result inside the reply, not with the result of the request itself.
constexpr int kNotEnoughPoints = 11;

engine::ui::Text* textAt(engine::ui::Widget* parent, int tag)
{
    return parent ? dynamic_cast<engine::ui::Text*>(parent->seekWidgetByTag(tag)) : nullptr;
}

// Like textAt, passes a null parent through as null, so nested lookups on an incomplete layout end
// in null pointers that the users check.
engine::ui::Widget* widgetAt(engine::ui::Widget* parent, int tag)
{
    return parent ? parent->seekWidgetByTag(tag) : nullptr;
}

// Shown over the screen and taking every touch while shown.
void modal(engine::ui::Widget* panel)
{
    if (!panel) return;
    panel->setVisible(false);
    panel->setTouchEnabled(true);
}

void setShown(engine::ui::Widget* widget, bool shown)
{
    if (widget) widget->setVisible(shown);
}

// Grows past full size, dips below it and settles at 1.0, in 0.22 + 0.11 + 0.11 = 0.44 seconds.
engine::FiniteTimeAction* popIn()
{
    return engine::Sequence::create(engine::ScaleTo::create(0.22f, 1.1f), engine::ScaleTo::create(0.11f, 0.9f),
                                    engine::ScaleTo::create(0.11f, 1.0f));
}
} // namespace

engine::Scene* PresentDetailScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    if (PresentDetailScene* layer = create()) scene->addChild(layer);
    return scene;
}

PresentDetailScene* PresentDetailScene::create()
{
    auto* layer = new PresentDetailScene();
    if (layer->init() && layer->initScene()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

PresentDetailScene::~PresentDetailScene()
{
    // Both listeners and the movement callback capture this, so they are taken away before the
    // screen is gone.
    PresentWidgets::forget(purchaseListener_);
    PresentWidgets::forget(pointsListener_);
    if (animation_) animation_->getAnimation()->setMovementEventCallFunc(nullptr);
    engine::armature::ArmatureDataManager::getInstance().removeArmatureFileInfo(kAnimationExport);
    engine::TextureCache::getInstance().removeTextureForKey(kAnimationImage);
}

bool PresentDetailScene::initScene()
{
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile("PresentDetailScene_1.json", visible);
    if (!root) return false;
    addChild(root);
    engine::ui::Widget* main = widgetAt(root, kMainTag);
    // Only the root and the main panel are required. Other parts may be missing, and the code that
    // uses them checks for null.
    if (!main) {
        engine::log("PresentDetailScene: PresentDetailScene_1.json has no main panel");
        return false;
    }
    PresentWidgets::onEnded(widgetAt(main, kBackTag), [] { engine::Director::getInstance()->popScene(); });
    pointsPanel_ = widgetAt(main, kPointsPanelTag);
    pointsLabel_ = textAt(main, kPointsLabelTag);
    retryPanel_ = widgetAt(main, kRetryPanelTag);
    setShown(retryPanel_, false);
    // The retry tap passes true, so the purchase goes out again under the id of the failed
    // attempt.
    PresentWidgets::onEnded(widgetAt(retryPanel_, kRetryTag), [this] {
        setShown(retryPanel_, false);
        buy(true);
    });
    content_ = widgetAt(main, kContentTag);
    setShown(content_, true);
    prizeRow_ = dynamic_cast<engine::ui::ScrollView*>(widgetAt(content_, kPrizeRowTag));
    buyButton_ = widgetAt(content_, kBuyTag);
    PresentWidgets::onEnded(buyButton_, [this] { buy(); });
    priceLabel_ = textAt(buyButton_, kPriceTag);
    descriptionLabel_ = textAt(content_, kDescriptionTag);
    nameLabel_ = textAt(content_, kNameTag);

    winDialog_ = widgetAt(root, kWinTag);
    loseDialog_ = widgetAt(root, kLoseTag);
    animationPanel_ = widgetAt(root, kAnimationPanelTag);
    // All three start hidden and are opened by onPurchase or onDrawEnded.
    for (engine::ui::Widget* panel : {winDialog_, loseDialog_, animationPanel_}) modal(panel);

    auto closeDialogs = [this] {
        setShown(winDialog_, false);
        setShown(loseDialog_, false);
        stopAnimation();
    };
    engine::ui::Widget* winButtons = widgetAt(winDialog_, kWinButtonsTag);
    PresentWidgets::onEnded(widgetAt(winButtons, kWinCloseTag), closeDialogs);
    PresentWidgets::onEnded(widgetAt(winButtons, kOpenTag), [this] { openPrize(); });
    PresentWidgets::onEnded(widgetAt(loseDialog_, kLoseCloseTag), closeDialogs);
    prizeName_ = textAt(winDialog_, kPrizeNameTag);
    engine::ui::Widget* pictureGroup = widgetAt(winDialog_, kPictureGroupTag);
    shine_ = widgetAt(pictureGroup, kShineTag);
    pictureHolder_ = widgetAt(pictureGroup, kPictureHolderTag);
    pop_ = widgetAt(pictureHolder_, kPopTag);

    // With no holder or no armature, animation_ stays null and onPurchase goes straight to the
    // dialog.
    if (engine::ui::Widget* holder = widgetAt(animationPanel_, kAnimationHolderTag)) {
        engine::armature::ArmatureDataManager::getInstance().addArmatureFileInfo(kAnimationImage, kAnimationIndex,
                                                                                 kAnimationExport);
        animation_ = engine::armature::Armature::create("BonusGiftAnimation");
        if (animation_) {
            const engine::Size size = holder->getContentSize();
            animation_->setPosition({size.width / 2, size.height / 2});
            holder->addChild(animation_);
        }
    }

    indicator_ = IndicatorLayer::create();
    indicator_->setHidenWhenStop(true);
    PresentWidgets::setBusy(indicator_, false);
    indicator_->setTouchEnabled(true);
    // Places the spinner above the layout and its dialogs, which all sit under the root.
    indicator_->setLocalZOrder(1000);
    addChild(indicator_);
    return true;
}

void PresentDetailScene::setMoney(const std::string& text)
{
    PresentWidgets::showPoints(pointsLabel_, pointsPanel_, text);
}

// Stores the box without touching the widgets. The texts and prizes are filled once, on the first
// entry, so a call made after that does not show by itself.
void PresentDetailScene::setLotteryItem(const KessaHouse::stLotteryItem& box)
{
    box_ = box;
}

void PresentDetailScene::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    // This also runs when the player comes back from a screen pushed on top. The flag keeps the
    // listeners from being registered twice and the prize row from being rebuilt.
    if (!firstEntry_) return;
    firstEntry_ = false;
    purchaseListener_ = PresentWidgets::listen(EVENT_BUY_LOTTERY, this, [this](int result, int error) {
        PresentWidgets::trace("void PresentDetailScene::onPurchase(int, int)", this);
        onPurchase(result, error);
    });
    pointsListener_ = PresentWidgets::listen(EVENT_WEALTH_LOAD, this, [this](int result, int) {
        if (result == 0) setMoney(PresentWidgets::pointsText());
    });
    reloadData();
    if (descriptionLabel_) descriptionLabel_->setString(box_.desc);
    if (nameLabel_) nameLabel_->setString(box_.name);
    if (priceLabel_) priceLabel_->setString(std::to_string(box_.price));
}

void PresentDetailScene::reloadData()
{
    // The row is emptied before the layout is worked out, so a box without prizes leaves it blank.
    if (!prizeRow_) return;
    prizeRow_->removeAllChildrenWithCleanup(true);
    PresentLayout::Row layout = PresentLayout::prizeRows(static_cast<int>(box_.prizes.size()));
    if (layout.positions.empty()) return;
    prizeRow_->setInnerContainerSize({layout.innerWidth, prizeRow_->getContentSize().height});
    for (size_t i = 0; i < box_.prizes.size(); ++i) {
        PresentItemLayer* card = PresentItemLayer::create();
        if (!card) continue;
        card->setAnchorPoint({0, 0});
        // Reads one position per prize, so prizeRows must return at least as many positions as the
        // count it was given. The anchor at the lower left makes each position the card's corner,
        // not its centre.
        card->setPosition(layout.positions[i]);
        card->setLotteryPrize(box_.prizes[i]);
        prizeRow_->addChild(card);
    }
}

void PresentDetailScene::buy(bool retry)
{
    // all_of is true for an empty list, so a box without prizes also stops here. The flags are
    // kept current by selectLottery: in a box of three with two owned, winning the third makes the
    // next tap end in this toast.
    const bool allOwned = std::all_of(box_.prizes.begin(), box_.prizes.end(),
                                      [](const KessaHouse::stLotteryPrize& prize) { return prize.flag; });
    if (allOwned) {
        Toast::displayToast("您已拥有了全部物品，有钱也不能太任性哦~", this, 1);
        return;
    }
    PresentWidgets::trace("void PresentDetailScene::buy()", this);
    // A fresh tap draws a new id, while a retry keeps the last one, so both requests name the same
    // purchase. Zero means that no id has been drawn yet.
    if (!retry || purchaseId_ == 0) {
        // Unguessable is not needed, only different from this player's earlier purchases.
        static std::mt19937_64 ids{std::random_device{}() ^ uint64_t(std::time(nullptr))};
        // Shifting right by one clears the top bit, so the value fits a signed 64-bit integer
        // without turning negative: all 64 bits set becomes the largest int64_t. The loop draws
        // again on 0, which is reserved for "no id".
        do purchaseId_ = int64_t(ids() >> 1);
        while (purchaseId_ == 0);
    }
    // Switched on before sending and off at the start of onPurchase, whichever way the request
    // ended.
    PresentWidgets::setBusy(indicator_, true);
    SocketProxy::getInstance()->buyPresentItem(box_.boxId, purchaseId_);
}

// Two results are checked in turn: result tells whether the request worked, and reply.result tells
// what the server decided. A failed request leads to the retry panel, whereas too few points
// brings back the normal content with a toast.
void PresentDetailScene::onPurchase(int result, int error)
{
    PresentWidgets::setBusy(indicator_, false);
    if (result != 0) {
        // With an error of 0 there is no toast, and the retry panel alone shows the failure.
        if (error != 0) Toast::displayNexoNetworkError(error, this, "购买礼盒失败");
        setShown(retryPanel_, true);
        setShown(content_, false);
        return;
    }
    setShown(retryPanel_, false);
    setShown(content_, true);
    // Held by value and copied into the callback below, so the draw ends with this reply even if
    // CharacterManager receives another one while the animation plays.
    const KessaHouse::S2C_BuyLottery reply = CharacterManager::getInstance()->getLastLotteryReply();
    if (reply.result == kNotEnoughPoints) {
        Toast::displayToast("您的积分不够，快去好友家赚积分吧", this, 1);
        setShown(winDialog_, false);
        setShown(loseDialog_, false);
        return;
    }
    setShown(animationPanel_, true);
    if (!animation_) {
        // Without the animation the draw still ends in its dialog.
        onDrawEnded(reply);
        return;
    }
    // Set before playing, so that no event of this run is missed, and it replaces the callback of
    // the previous draw with its older reply.
    animation_->getAnimation()->setMovementEventCallFunc(
        [this, reply](engine::armature::Armature*, engine::armature::MovementEventType kind, const std::string&) {
            // The start event comes at the beginning of the movement, too early for a dialog.
            if (kind == engine::armature::MovementEventType::START) return;
            onDrawEnded(reply);
        });
    animation_->getAnimation()->playWithIndex(0, 0, 0);
}

// A value of 1 is a win and 0 a loss; any other value opens no dialog. The animation panel is
// hidden in each case, since it takes touches while shown and would block the screen.
void PresentDetailScene::onDrawEnded(const KessaHouse::S2C_BuyLottery& reply)
{
    if (reply.value == 1) {
        setShown(winDialog_, true);
        setShown(loseDialog_, false);
        ResTable::getInstance()->addMyReward(reply.prize.itemId, -1);
        selectLottery(reply.prize);
        animateBuyLottery(reply.prize);
    } else if (reply.value == 0) {
        setShown(winDialog_, false);
        setShown(loseDialog_, true);
    }
    setShown(animationPanel_, false);
}

// Marks the prize as owned in two places, because each card was given its prize separately: box_
// feeds the check in buy, and the card shows the mark. Both loops stop at the first match, and
// box_ is updated even when there is no prize row.
void PresentDetailScene::selectLottery(const KessaHouse::stLotteryPrize& prize)
{
    for (auto& own : box_.prizes) {
        if (own.itemId != prize.itemId) continue;
        own.flag = true;
        break;
    }
    if (!prizeRow_) return;
    for (engine::Node* child : prizeRow_->getChildren()) {
        auto* card = dynamic_cast<PresentItemLayer*>(child);
        if (!card || card->getLotteryPrize().itemId != prize.itemId) continue;
        card->setIsOwn(true);
        break;
    }
}

MaterialBase* PresentDetailScene::getMaterialBase(const KessaHouse::stLotteryPrize& prize)
{
    return PresentItemLayer::getMaterialBase(prize);
}

void PresentDetailScene::animateBuyLottery(const KessaHouse::stLotteryPrize& prize)
{
    // Created on the first win and reused for later ones, so pictures do not pile up in the
    // holder.
    if (!prizePicture_ && pictureHolder_) {
        prizePicture_ = engine::ui::ImageView::create();
        prizePicture_->setAnchorPoint({0.5f, 0.5f});
        const engine::Size size = pictureHolder_->getContentSize();
        prizePicture_->setPosition({size.width / 2, size.height / 2});
        pictureHolder_->addChild(prizePicture_);
    }
    // An earlier win's picture and name, or the layout's sample text, must not stand for a prize
    // the catalogue does not know.
    MaterialBase* material = getMaterialBase(prize);
    const std::string icon = material ? material->getIconFile() : std::string();
    // A prize without a material or icon name, or whose icon file does not exist, is shown without
    // a picture.
    const bool pictured = !icon.empty() && engine::FileUtils::getInstance()->isFileExist(icon);
    if (prizePicture_) {
        if (pictured) prizePicture_->loadTexture(icon);
        prizePicture_->setVisible(pictured);
    }
    if (prizeName_) prizeName_->setString(material ? material->getDescription() : std::string());
    // Both start almost invisible so that popIn can grow them. The pop begins 0.2 seconds later
    // and takes 0.44, so the prize has settled about 0.64 seconds after this call.
    if (prizePicture_) prizePicture_->setScale(0.01f);
    if (pop_) pop_->setScale(0.01f);
    scheduleOnce(
        [this](float) {
            // A quarter turn each second, so a full turn takes four. It repeats without end until
            // stopAnimation is called.
            if (shine_) shine_->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 90)));
            engine::FiniteTimeAction* pop = popIn();
            if (prizePicture_) prizePicture_->runAction(pop);
            // An action instance drives one node at a time, so the second widget gets a clone.
            if (pop_) pop_->runAction(pop->clone());
        },
        0.2f, kScheduleKey);
}

// Called when a dialog closes; the shine's endless rotation does not end by itself.
void PresentDetailScene::stopAnimation()
{
    if (shine_) shine_->stopAllActions();
}

// Looks the prize up as a decoration first and then as clothing. An id found in neither table
// leaves the player on the dialog.
void PresentDetailScene::openPrize()
{
    const KessaHouse::stLotteryPrize prize = CharacterManager::getInstance()->getLastLotteryReply().prize;
    ResTable* table = ResTable::getInstance();
    if (MaterialBase* decoration = table->getDecorationItemById(prize.itemId)) {
        // The category is stored before the editor is created, so it is already in place while
        // that screen is being built. The closet branch keeps the same order.
        CharacterManager::getInstance()->setDecorationEditorCategory(decoration->getCategoryId());
        displayDecoScene();
    } else if (MaterialBase* cloth = table->getClothItemById(prize.itemId)) {
        CharacterManager::getInstance()->setClosetCategory(cloth->getCategoryId());
        displayClosetScene();
    }
}

// The screen is made before the gift screens go, so a screen that cannot be built leaves the
// player at home rather than nowhere.
static void replaceGiftScreensWith(engine::Scene* screen)
{
    engine::Director* director = engine::Director::getInstance();
    // This pops the detail screen too, so the callers do nothing more after it.
    director->popToRootScene();
    if (screen) director->pushScene(screen);
}

void PresentDetailScene::displayDecoScene()
{
    // Arguments are evaluated before the call, which is what gets the new screen built before the
    // old ones are popped.
    replaceGiftScreensWith(screenHooks().createDecorationEditor(true));
}

void PresentDetailScene::displayClosetScene()
{
    replaceGiftScreensWith(screenHooks().createCloset());
}
