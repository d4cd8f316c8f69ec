// The suit preview: its panel, the one-at-a-time package downloads with their retry dialog, apply.
#include "game/editors/DecoSuitScene.h"

#include "engine/base/Log.h"
#include "engine/events/NotificationCenter.h"
#include "engine/network/HttpResponse.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Layout.h"
#include "game/app/DialogLayer.h"
#include "game/app/EventNames.h"
#include "game/app/PushButton.h"
#include "game/catalogue/ResRequest.h"
#include "game/editors/DecoSuitSceneDelegate.h"
#include "game/room/DecorationItem.h"
#include "game/room/DecorationManager.h"
#include "game/room/RoomDecorationItem.h"
#include "game/scenes/LoadingDialogPresentation.h"
#include "game/scenes/RoomLoadingLayer.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// Previews a decoration suit and lets the player apply it to the room or go back. Entering the
// scene collects the packages the suit still lacks into requests_, and they are fetched one after
// another, each success notification starting the next download and each failure raising a retry
// dialog. Once requests_ is empty the loading layer gives way to the buttons and a room filled
// with copies of the suit's items. Applying replaces the room content, tells the delegate and pops
// the scene; leaving_ stops late answers and second presses from acting after that.
const engine::Color4B kBackgroundColor{163, 195, 49, 255};
constexpr int kBackgroundZOrder = -100;
constexpr float kButtonBottom = 34;
constexpr float kCancelGap = 40;
constexpr float kTitleTop = 18;

// An item with the suit item's values and none of its cached state, so nothing the room does
// with it reaches the catalogue's suit.
engine::RefPtr<RoomDecorationItem> copyOf(const RoomDecorationItem* item)
{
    // The values given here are placeholders that copyTo is there to overwrite.
    engine::RefPtr<RoomDecorationItem> copy = RoomDecorationItem::create(-1, -1, Rotation0, {0, 0, 0});
    item->copyTo(copy.get());
    return copy;
}

ResRequest* requestOf(engine::Ref* object)
{
    // A null object or one of another type makes the casts yield null, so callers need only one
    // check.
    auto* response = dynamic_cast<engine::HttpResponse*>(object);
    return response ? dynamic_cast<ResRequest*>(response->getHttpRequest()) : nullptr;
}

bool sameResource(const ResRequest* a, const ResRequest* b)
{
    // Compared by value, because the request in an answer need not be the same object as the one
    // kept in requests_.
    return a->getResourceUrl() == b->getResourceUrl() && a->getResourceName() == b->getResourceName();
}

} // namespace

engine::Scene* DecoSuitScene::createScene(DecorationSuit* suit, DecoSuitSceneDelegate* delegate)
{
    DecoSuitScene* preview = create(suit);
    if (!preview) {
        engine::log("DecoSuitScene: no preview for suit %d", suit ? suit->getId() : -1);
        return nullptr;
    }
    // The delegate is kept as a plain pointer and used when the suit is applied, so it must
    // outlive the preview.
    preview->setSuitDelegate(delegate);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(preview);
    return scene;
}

DecoSuitScene* DecoSuitScene::create(DecorationSuit* suit)
{
    auto* preview = new DecoSuitScene();
    // Only a preview that initialised fully goes to the autorelease pool; a failed one is deleted
    // here, and its destructor must therefore cope with members that were never set.
    if (preview->init(suit)) {
        preview->autorelease();
        return preview;
    }
    delete preview;
    return nullptr;
}

DecoSuitScene::~DecoSuitScene()
{
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

bool DecoSuitScene::init(DecorationSuit* suit)
{
    suit_ = suit;
    if (!suit_) return false;
    if (!ScrollMapScene::init(engine::Size{kMapWidth, kMapHeight})) return false;

    const engine::Size window = engine::Director::getInstance()->getVisibleSize();
    engine::LayerColor* background = engine::LayerColor::create(kBackgroundColor, window.width, window.height);
    background->setAnchorPoint({0, 0});
    background->setPosition(0, 0);
    addChild(background, kBackgroundZOrder);

    buildButtonPanel();
    // The room stays hidden until onResourceDownloadAllDone fills it, so it is never seen without
    // its packages.
    if (IsometricScene* room = getIsometricScene()) room->setVisible(false);

    loading_ = RoomLoadingLayer::create(window, RoomLoadingLayer::kNoAnimationKind);
    if (!loading_) return false;
    addChild(loading_);
    setProgress(0);
    return true;
}

// Lays out the buttons around the middle of the window. The apply button is anchored at its right
// edge and the cancel button at its left, so in a window 1000 wide one ends at x 500 and the other
// starts at 540, whatever the size of their images. The panel is built hidden and shown when the
// downloads are done.
void DecoSuitScene::buildButtonPanel()
{
    const engine::Size window = engine::Director::getInstance()->getVisibleSize();
    buttonPanel_ = engine::ui::Layout::create();
    buttonPanel_->setContentSize(window);
    buttonPanel_->setTouchEnabled(false);

    applyButton_ = PushButton::create("zhuangxiu_taozhuang_save_a.png", "zhuangxiu_taozhuang_save_b.png",
                                      "zhuangxiu_taozhuang_save_b.png");
    if (applyButton_) {
        applyButton_->setAnchorPoint({1, 0});
        applyButton_->setPosition({window.width * 0.5f, kButtonBottom});
        applyButton_->setPressedActionEnabled(true);
        applyButton_->addClickEventListener([this](engine::Ref*) { apply(); });
        buttonPanel_->addChild(applyButton_);
    }
    cancelButton_ = PushButton::create("zhuangxiu_taozhuang_cancle_a.png", "zhuangxiu_taozhuang_cancle_b.png",
                                       "zhuangxiu_taozhuang_cancle_b.png");
    if (cancelButton_) {
        cancelButton_->setAnchorPoint({0, 0});
        cancelButton_->setPosition({window.width * 0.5f + kCancelGap, kButtonBottom});
        cancelButton_->setPressedActionEnabled(true);
        cancelButton_->addClickEventListener([this](engine::Ref*) { leave(); });
        buttonPanel_->addChild(cancelButton_);
    }
    if (auto* title = engine::Sprite::create("zhuangxiu_taozhuang_preview_title.png")) {
        title->setAnchorPoint({0.5f, 1});
        title->setPosition(window.width / 2, window.height - kTitleTop);
        buttonPanel_->addChild(title);
    }
    if (auto* instruction = engine::Sprite::create("zhuangxiu_taozhuang_instruction.png")) {
        // Anchored at its top edge, so the text hangs below the line on which both buttons stand.
        instruction->setAnchorPoint({0.5f, 1});
        instruction->setPosition(window.width / 2, kButtonBottom);
        buttonPanel_->addChild(instruction);
    }
    addChild(buttonPanel_);
    buttonPanel_->setVisible(false);
}

void DecoSuitScene::onEnter()
{
    ScrollMapScene::onEnter();
    leaving_ = false;
    // The flag keeps a repeated entry from registering the same observers twice;
    // onExitTransitionDidStart clears it again.
    if (!observing_) {
        auto* centre = engine::NotificationCenter::getInstance();
        centre->addObserver(this, &DecoSuitScene::onResourceDownloadSucceed, kDownloadNotificationSucceed);
        centre->addObserver(this, &DecoSuitScene::onResourceDownloadFail, kDownloadNotificationFail);
        observing_ = true;
    }
    if (loading_ && loading_->isVisible()) loading_->startAnimation();
    // Comes last because it may start a download or finish at once: the observers must already be
    // listening, and the loading layer must be running before it can be stopped.
    processSuit(suit_.get());
}

// Stops listening as soon as the scene begins to go, so answers arriving during the transition no
// longer reach it. Entering again registers anew and rebuilds the request list.
void DecoSuitScene::onExitTransitionDidStart()
{
    ScrollMapScene::onExitTransitionDidStart();
    auto* centre = engine::NotificationCenter::getInstance();
    centre->removeObserver(this, kDownloadNotificationSucceed);
    centre->removeObserver(this, kDownloadNotificationFail);
    observing_ = false;
    if (loading_) loading_->stopTips();
}

void DecoSuitScene::processSuit(DecorationSuit* suit)
{
    if (!suit) return;
    // Keyed by item ID and package URL, so a suit holding the same chair four times asks for its
    // package once.
    std::map<std::string, engine::RefPtr<ResRequest>> collected;
    for (const auto& item : suit->getItems()) {
        DecorationItem* record = item->getShopItem();
        if (!record || record->hasDownLoaded()) continue;
        char name[16];
        std::snprintf(name, sizeof name, "%d", item->getId());
        engine::RefPtr<ResRequest> request = new ResRequest(record->getPackageUrl(), name);
        request->release(); // the RefPtr holds the only reference
        collected[name + record->getPackageUrl()] = request;
    }
    requests_.clear();
    for (auto& [key, request] : collected) requests_.push_back(request);
    ResTable::getInstance()->checkResourceRequests(requests_);
    // Taken once the list is final and left alone while requests_ shrinks, since the progress is
    // measured against it.
    total_ = static_cast<int>(requests_.size());
    if (requests_.empty()) {
        // With nothing to fetch, the room and buttons appear directly from onEnter, without
        // waiting for a notification.
        onResourceDownloadAllDone(this);
    } else {
        downloadResourceNext();
    }
}

void DecoSuitScene::downloadResourceNext()
{
    if (leaving_) return;
    // A package that reached the device another way meanwhile would only be answered by the
    // batch's all-done notice, which this preview does not wait for.
    while (!requests_.empty() &&
           ResTable::getInstance()->hasDownloaded(requests_.front()->getResourceName(), requests_.front()->getResourceUrl())) {
        requests_.erase(requests_.begin());
    }
    if (requests_.empty()) {
        onResourceDownloadAllDone(this);
        return;
    }
    // Only the front request is handed over. It stays in requests_ until its success arrives,
    // which is how the answer is recognised and how a retry finds it again.
    ResTable::getInstance()->downloadResource({requests_.front()}, kDownloadTag);
}

void DecoSuitScene::setProgress(int percent)
{
    if (loading_) loading_->setProgress(percent);
}

// With the limit at 6, failures one to five return false and the sixth returns true, after which
// counting starts over. Successes in between do not reset the count.
bool DecoSuitScene::increaseErrorCount()
{
    ++errorCount_;
    if (errorCount_ < errorLimit_) return false;
    errorCount_ = 0;
    return true;
}

ResRequest* DecoSuitScene::pendingRequestOf(engine::Ref* response) const
{
    ResRequest* answered = requestOf(response);
    // Every download of the process is announced to every observer: only this preview's own
    // requests are followed up.
    if (!answered || answered->getTag() != kDownloadTag) return nullptr;
    // Returns the object held in requests_, not the one in the answer, so the caller can find it
    // there by pointer. The pointer is good only while that entry stays in the list.
    for (const auto& request : requests_) {
        if (sameResource(request.get(), answered)) return request.get();
    }
    return nullptr;
}

void DecoSuitScene::onResourceDownloadSucceed(engine::Ref* response)
{
    if (leaving_) return;
    ResRequest* done = pendingRequestOf(response);
    if (!done) return;
    // The search cannot miss, because pendingRequestOf took the pointer from this very list.
    auto first = std::find_if(requests_.begin(), requests_.end(),
                              [done](const engine::RefPtr<ResRequest>& request) { return request.get() == done; });
    requests_.erase(first);
    if (total_ > 0) {
        // With four packages in total and three left, remaining is 0.75 and the bar shows 25; the
        // last one brings it to 100.
        const double remaining = static_cast<double>(requests_.size()) / total_;
        setProgress(static_cast<int>((1.0 - remaining) * 100));
    }
    downloadResourceNext();
}

std::string DecoSuitScene::downloadErrorText(const std::string& error)
{
    // Matches parts of the error text, first hit wins; anything else, an empty text included, gets
    // the general message.
    if (error.find("Network is unreachable") != std::string::npos) return "检测不到网络，请连接网络后重试。";
    if (error.find("timed out") != std::string::npos) return "网络不给力，请检查网络状态后重试。";
    return "下载失败，请检查网络状态后重试。";
}

void DecoSuitScene::onResourceDownloadFail(engine::Ref* response)
{
    // One package is on its way at a time; a dialog on screen already answers it.
    if (leaving_ || dialog_ || !pendingRequestOf(response)) return;
    // The cast cannot fail here: pendingRequestOf found a request only because the object is an
    // HttpResponse.
    auto* failed = dynamic_cast<engine::HttpResponse*>(response);
    const std::string message = downloadErrorText(failed->getErrorBuffer());
    showFailure(message, increaseErrorCount());
}

// Below the failure limit the dialog is given only a retry action. At the limit it also gets a
// cancel action, and the message gains a suffix explaining it.
void DecoSuitScene::showFailure(const std::string& message, bool limitReached)
{
    DialogLayer* dialog = DialogLayer::createDialog(limitReached, true);
    if (!dialog) {
        engine::log("DecoSuitScene: the dialog could not be built: %s", message.c_str());
        return;
    }
    if (limitReached) {
        dialog->setCancelButtonText("取消");
        dialog->closeButtonListener([this] { cancelFromDialog(); });
    }
    dialog->setContentText(limitReached ? message + kCancelSuffix : message);
    dialog->setDoneButtonText("重试");
    dialog->operateButtonListener([this] { retryAfterDialog(); });
    // From here on further failures are ignored until the dialog is dealt with.
    dialog_ = dialog;
    backdrop_ = presentLoadingDialog(this, dialog);
}

// A failure leaves requests_ untouched, so going on with the next download asks for the failed
// package again, unless it has reached the device meanwhile.
void DecoSuitScene::retryAfterDialog()
{
    retryFromLoadingDialog(backdrop_, dialog_, [this] { downloadResourceNext(); });
}

void DecoSuitScene::cancelFromDialog()
{
    if (!dialog_ || !backdrop_) return;
    dialog_->operateButtonListener(nullptr);
    dialog_->closeButtonListener(nullptr);
    // Keeps the backdrop, and with it the dialog inside, alive after the members are cleared and
    // until it is taken off the screen.
    engine::RefPtr<engine::LayerColor> backdrop = backdrop_;
    backdrop_ = nullptr;
    dialog_ = nullptr;
    leave();
    backdrop->removeFromParent();
}

void DecoSuitScene::onResourceDownloadAllDone(engine::Ref*)
{
    // Both callers in this class arrive with an empty list; the check keeps the room hidden if the
    // call comes while packages are still pending.
    if (requests_.size() > 0) return;
    if (loading_) {
        loading_->stopTips();
        loading_->setVisible(false);
    }
    if (buttonPanel_) buttonPanel_->setVisible(true);
    IsometricScene* room = getIsometricScene();
    if (!room || !suit_) return;
    RoomItemList copies;
    // The room gets copies, so showing the preview leaves the suit's own items as they were.
    for (const auto& item : suit_->getItems()) copies.push_back(copyOf(item.get()));
    room->reloadData(copies);
    room->setOpacity(255);
    room->setVisible(true);
}

// A null suit, or one whose isSuit is false, leaves the room as it is. Otherwise the old content
// is cleared first, so the suit replaces it rather than adding to it.
bool DecoSuitScene::addDecorationSuitToRoom(DecorationSuit* suit)
{
    if (!suit || !suit->isSuit()) return true;
    DecorationManager* manager = DecorationManager::getInstance();
    manager->clearAllItemsFromRoom();
    for (const auto& item : suit->getItems()) {
        manager->addItemToRoom(copyOf(item.get()).get());
    }
    return true;
}

void DecoSuitScene::apply()
{
    if (leaving_) return;
    addDecorationSuitToRoom(suit_.get());
    // Told after the room content has changed and before the scene is popped, so the delegate can
    // already read the new items.
    if (suitDelegate_) suitDelegate_->onChangeDecorationSuit(suit_.get());
    leave();
}

void DecoSuitScene::leave()
{
    if (leaving_) return;
    // Set before the pop, so a second press cannot pop the scene underneath as well. Only onEnter
    // resets it.
    leaving_ = true;
    engine::Director::getInstance()->popScene();
}
