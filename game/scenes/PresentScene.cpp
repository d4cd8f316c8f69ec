// The gift-box screen.
#include "game/scenes/PresentScene.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/EventNames.h"
#include "game/app/Toast.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/PresentBoxLayer.h"
#include "game/scenes/PresentDetailScene.h"
#include "game/scenes/PresentLayout.h"
#include "game/scenes/PresentWidgets.h"

namespace {
constexpr int kTopTag = 106;
constexpr int kBackTag = 101;
constexpr int kPointsPanelTag = 103;
constexpr int kPointsLabelTag = 109;
constexpr int kRetryPanelTag = 252;
constexpr int kRetryTag = 255;
constexpr int kRowHolderTag = 105;
constexpr int kRowTag = 112;
// Box i gets index 1000 + i and a click subtracts the base again: tag 1003 means box 3.
constexpr int kCardTagBase = 1000;
} // namespace

engine::Scene* PresentScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    if (PresentScene* layer = create()) scene->addChild(layer);
    return scene;
}

PresentScene* PresentScene::create()
{
    auto* layer = new PresentScene();
    if (layer->init() && layer->initScene()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Both listeners' callbacks capture this layer, and the dispatcher would go on calling them after
// its death. If the screen was never entered the pointers are null and forget does nothing.
PresentScene::~PresentScene()
{
    PresentWidgets::forget(listListener_);
    PresentWidgets::forget(pointsListener_);
}

// The layout, its top part and the row holder are required. The widgets inside them may be absent:
// their pointers stay null and the methods that use them test for that.
bool PresentScene::initScene()
{
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile("PresentScene_1.json", visible);
    if (!root) return false;
    addChild(root);
    engine::ui::Widget* top = root->seekWidgetByTag(kTopTag);
    engine::ui::Widget* holder = root->seekWidgetByTag(kRowHolderTag);
    if (!top || !holder) {
        engine::log("PresentScene: PresentScene_1.json lacks its top or its row");
        return false;
    }
    PresentWidgets::onEnded(top->seekWidgetByTag(kBackTag), [] { engine::Director::getInstance()->popScene(); });
    pointsPanel_ = top->seekWidgetByTag(kPointsPanelTag);
    pointsLabel_ = dynamic_cast<engine::ui::Text*>(top->seekWidgetByTag(kPointsLabelTag));
    retryPanel_ = top->seekWidgetByTag(kRetryPanelTag);
    if (retryPanel_) {
        retryPanel_->setVisible(false);
        PresentWidgets::onEnded(retryPanel_->seekWidgetByTag(kRetryTag), [this] {
            // Hidden before the new request, so that only another failure brings the panel back.
            retryPanel_->setVisible(false);
            requestList();
        });
    }
    row_ = dynamic_cast<engine::ui::ScrollView*>(holder->seekWidgetByTag(kRowTag));

    indicator_ = IndicatorLayer::create();
    indicator_->setHidenWhenStop(true);
    PresentWidgets::setBusy(indicator_, false);
    // Drawn over the other children, so that while it is visible it gets a touch before the
    // buttons beneath it.
    indicator_->setLocalZOrder(10000);
    indicator_->setTouchEnabled(true);
    addChild(indicator_);
    return true;
}

void PresentScene::setMoney(const std::string& text)
{
    PresentWidgets::showPoints(pointsLabel_, pointsPanel_, text);
}

// Runs again when the detail scene is popped. The flag then prevents a second pair of listeners
// and another request, so the cards stay as they were. The listeners themselves stay registered
// while the detail scene is on top, which lets the points label follow changes made there.
void PresentScene::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    if (!firstEntry_) return;
    firstEntry_ = false;
    listListener_ = PresentWidgets::listen(EVENT_GET_LOTTERY_LIST, this, [this](int result, int error) {
        PresentWidgets::trace("void PresentScene::onListLoaded(int, int)", this);
        onListLoaded(result, error);
    });
    pointsListener_ = PresentWidgets::listen(EVENT_WEALTH_LOAD, this, [this](int result, int) {
        if (result == 0) setMoney(PresentWidgets::pointsText());
    });
    // Comes after both listeners are registered, so that the reply cannot arrive unheard.
    requestList();
}

// Only sends. The answer arrives as an event through listListener_, and onListLoaded takes the
// busy layer away again.
void PresentScene::requestList()
{
    PresentWidgets::trace("void PresentScene::requestList()", this);
    PresentWidgets::setBusy(indicator_, true);
    SocketProxy::getInstance()->getPresentBoxList(CharacterManager::getInstance()->getOwnUserId());
}

// The busy layer goes first, on success and on failure, or the retry button would stay covered. A
// failure with error code 0, such as an event without data (result -1), shows the retry panel but
// no toast.
void PresentScene::onListLoaded(int result, int error)
{
    PresentWidgets::setBusy(indicator_, false);
    if (result != 0) {
        if (error != 0) Toast::displayNexoNetworkError(error, this, "下载礼盒失败");
        if (retryPanel_) retryPanel_->setVisible(true);
        return;
    }
    setMoney(PresentWidgets::pointsText());
    reloadData();
}

// Rebuilds the whole row from the character manager's list, so it can be called repeatedly. The
// layout holds one position per box, which makes the shared index i valid for both.
void PresentScene::reloadData()
{
    if (!row_) return;
    row_->removeAllChildrenWithCleanup(true);
    const auto& boxes = CharacterManager::getInstance()->getGiftBoxes();
    const float rowWidth = row_->getContentSize().width;
    PresentLayout::Row layout = PresentLayout::boxRow(static_cast<int>(boxes.size()), rowWidth);
    if (layout.positions.empty()) return;
    row_->setInnerContainerSize({layout.innerWidth, row_->getContentSize().height});
    for (size_t i = 0; i < boxes.size(); ++i) {
        PresentBoxLayer* card = PresentBoxLayer::create();
        // A card that cannot be built leaves a gap; the others keep their positions and indices,
        // so clicks still find the right box.
        if (!card) continue;
        card->setIndex(static_cast<int>(i) + kCardTagBase);
        engine::ui::Widget* target = card->getRoot();
        card->addPresentTouchEvent([this, target](engine::Ref*, engine::ui::Widget::TouchEventType type) {
            if (type == engine::ui::Widget::TouchEventType::ENDED) presentBoxButtonClicked(target);
        });
        // The layout's positions are lower left corners, so the anchor has to be there too.
        card->setAnchorPoint({0, 0});
        card->setPosition(layout.positions[i]);
        card->setLotteryItem(boxes[i]);
        row_->addChild(card);
    }
}

// Looks the box up in the current list, which may have changed since the cards were built; the
// range check covers a list that has become shorter. A null card gives -1 and is dropped by the
// same check.
void PresentScene::presentBoxButtonClicked(engine::ui::Widget* card)
{
    const auto& boxes = CharacterManager::getInstance()->getGiftBoxes();
    const int index = card ? card->getTag() - kCardTagBase : -1;
    if (index < 0 || index >= static_cast<int>(boxes.size())) return;
    engine::Scene* scene = engine::Scene::create();
    PresentDetailScene* detail = PresentDetailScene::create();
    if (!detail) return;
    // Points and box are set before the push, so the detail layer has its data when its scene is
    // entered.
    detail->setMoney(PresentWidgets::pointsText());
    detail->setLotteryItem(boxes[index]);
    scene->addChild(detail);
    engine::Director::getInstance()->pushScene(scene);
}
