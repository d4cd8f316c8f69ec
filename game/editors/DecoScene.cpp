// The decoration editor: building it, its visible, transition-finished and left steps, the
// inventory panel and leaving.
#include "game/editors/DecoScene.h"

#include "engine/actions/Ease.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/AudioEngine.h"
#include "game/app/DialogLayer.h"
#include "game/app/PushButton.h"
#include "game/avatar/CharacterManager.h"
#include "game/editors/CircleMenu.h"
#include "game/editors/browser/PageViewManager.h"
#include "game/room/DecorationManager.h"
#include "game/scenes/IndexGuideLayer.h"

#include <set>

namespace {

const engine::Color4B kBackgroundColor{139, 179, 29, 255};

using TouchHandler = void (DecoScene::*)(engine::Ref*, engine::ui::Widget::TouchEventType);

} // namespace

// The editor is built before the scene, so a failed build returns null with no empty scene left
// over. The editor becomes a direct child of the scene, which is where fromScene looks for it.
engine::Scene* DecoScene::createScene(bool openWithInventory)
{
    DecoScene* editor = create();
    if (!editor) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(editor);
    if (openWithInventory) {
        // Set before the scene is entered, because firstEntry reads it during the first onEnter
        // and then leaves the sprite nearest the map centre alone.
        editor->openedWithInventory_ = true;
        // The handler is called directly with ENDED because it returns at once on other touch
        // types.
        editor->openInventoryButtonClicked(nullptr, engine::ui::Widget::TouchEventType::ENDED);
    }
    return scene;
}

// Builds in two phases: the editor is handed to the autorelease pool after init succeeds, so a
// caller that keeps it must retain it or add it to a parent. On failure nothing else owns it and
// it is deleted here.
DecoScene* DecoScene::create()
{
    auto* editor = new DecoScene();
    editor->setRaisedLayout(true);
    if (editor->init({kContentWidth, kContentHeight})) {
        editor->autorelease();
        return editor;
    }
    delete editor;
    engine::log("DecoScene: the editor could not be built");
    return nullptr;
}

DecoScene* DecoScene::fromScene(engine::Scene* scene)
{
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* editor = dynamic_cast<DecoScene*>(child)) return editor;
    }
    return nullptr;
}

// The page manager is reference counted and can outlive the editor, so its two pointers back here
// are cleared. The dispatcher's listeners and the circle menu are detached for the same reason: a
// late callback would reach a destroyed object.
DecoScene::~DecoScene()
{
    gone_ = true;
    if (pageManager_) {
        pageManager_->setDataSource(nullptr);
        pageManager_->setDelegate(nullptr);
    }
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (roomUpdateListener_) dispatcher->removeEventListener(roomUpdateListener_.get());
    if (downloadListener_) dispatcher->removeEventListener(downloadListener_.get());
    if (circleMenu_) circleMenu_->setDelegate(nullptr);
}

// A false return makes create() delete the half-built editor, so the destructor must cope with
// members that are still null. The base map is initialised first, then the layout, then the page
// browser that depends on widgets found in the layout.
bool DecoScene::init(const engine::Size& size)
{
    if (!ScrollMapScene::init(size)) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    addChild(engine::LayerColor::create(kBackgroundColor, visible.width, visible.height), -1);

    root_ = engine::ui::LayoutReader::widgetFromFile(kLayoutFile, visible);
    if (!root_) {
        engine::log("DecoScene: %s could not be loaded", kLayoutFile);
        return false;
    }
    addChild(root_, 10);
    // Must come before the page manager is set up below, since this call fills pageView_.
    wireLayout();

    indicator_ = IndicatorLayer::create();
    if (indicator_) {
        indicator_->setHidenWhenStop(true);
        indicator_->setTouchEnabled(true); // swallows every touch while it turns
        root_->addChild(indicator_, kTopZOrder);
        // Starts the layer hidden; left visible with touch enabled, it would block the editor from
        // the start.
        stopBusy();
    }

    pageManager_ = engine::RefPtr<PageViewManager>(PageViewManager::create());
    pageManager_->setDataSource(this);
    pageManager_->setDelegate(this);
    if (pageView_) pageManager_->setPageView(pageView_);

    // Taken before decorating begins, so that the backup predates this session's changes.
    // Confirming the unsaved-changes dialog in backCallback calls restoreRoomItems.
    DecorationManager::getInstance()->backupRoomItems();
    beginDecorateRoom();
    AudioEngine::getInstance()->playEffect(CharacterManager::getInstance()->getMyGender() != 0 ? "real_13.mp3"
                                                                                               : "real_2.mp3");
    return true;
}

// Returns null before the layout is loaded as well as for an unknown tag, so callers test the
// result.
engine::ui::Widget* DecoScene::getWidget(int tag) const
{
    return root_ ? root_->seekWidgetByTag(tag) : nullptr;
}

void DecoScene::wireLayout()
{
    // Binds a member function to the button with this tag. A tag that is missing or is not a
    // button is logged and skipped, so the remaining buttons still work. The sound applies when
    // the button is also a PushButton.
    auto wire = [this](int tag, TouchHandler handler, const char* sound) {
        auto* button = dynamic_cast<engine::ui::Button*>(getWidget(tag));
        if (!button) {
            engine::log("DecoScene: %s has no button %d", kLayoutFile, tag);
            return;
        }
        button->setPressedActionEnabled(true);
        if (sound)
            if (auto* push = dynamic_cast<PushButton*>(button)) push->setRingBell(sound);
        button->addTouchEventListener(
            [this, handler](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { (this->*handler)(sender, type); });
    };
    wire(kBackTag, &DecoScene::backCallback, nullptr);
    wire(kOpenInventoryTag, &DecoScene::openInventoryButtonClicked, nullptr);
    wire(kSaveTag, &DecoScene::saveButtonClicked, "save_room.mp3");
    wire(kCloseInventoryTag, &DecoScene::closeInventoryButtonClicked, nullptr);
    panel_ = getWidget(kInventoryTag);
    if (panel_) panel_->setVisible(false);
    categoryBar_ = getWidget(kCategoryBarTag);
    categoryRow_ = dynamic_cast<engine::ui::ScrollView*>(getWidget(kCategoryRowTag));
    pageView_ = dynamic_cast<engine::ui::PageView*>(getWidget(kPageViewTag));
    pageLabel_ = dynamic_cast<engine::ui::Text*>(getWidget(kPageLabelTag));
}

engine::Node* DecoScene::loadBackground()
{
    return engine::Sprite::create("garden.png");
}

// Reads the same DecorationManager list that syncRoomScene hands over later, so the first build
// and later rebuilds share one source.
RoomItemList DecoScene::loadRoomItems()
{
    return DecorationManager::getInstance()->getRoomItems();
}

// Runs on each entry, including a return from a scene pushed on top, so it must be repeatable.
// One-time work sits behind firstEntry_.
void DecoScene::onEnter()
{
    // The sprites go with the rebuild: the editor must not hold one that left the room.
    forgetSelection();
    // Done before the base onEnter so that the rebuild uses the current room content rather than
    // an older list.
    syncRoomScene();
    ScrollMapScene::onEnter();
    unregistListener();
    // Pairs with disableTouchDecorationSprite in onExit, so touch has to be enabled again on each
    // entry.
    if (IsometricScene* room = getIsometricScene()) room->enableTouchDecorationSprite(this, 0);
    if (firstEntry_) {
        firstEntry_ = false;
        firstEntry();
    }
}

// Zooms in, then chooses the category to open on: the stored one if the catalogue knows it,
// otherwise the first. Loading the catalogue lists comes before the menu and card calls that
// follow.
void DecoScene::firstEntry()
{
    nextFrame([this] {
        ScrollLayer* layer = getScrollLayer();
        if (!layer) return;
        const float from = layer->getScale();
        // The target is halfway between the current and the largest scale: from 0.5 with a maximum
        // of 1.5 it is 1.0.
        const float to = (from + layer->getMaxScale()) / 2;
        // The callback runs after the one-second zoom, so it holds its own reference to the layer.
        // The move area is reset there because it has to fit the final scale.
        engine::RefPtr<ScrollLayer> keep(layer);
        layer->runAction(engine::Sequence::create(engine::EaseExponentialOut::create(engine::ScaleTo::create(1.0f, to)),
                                                  engine::CallFunc::create([keep] { keep->resetMoveArea(); })));
    });
    IsometricScene* room = getIsometricScene();
    if (!openedWithInventory_ && room) {
        const engine::Size& map = getMapSize();
        if (DecorationSprite* nearest = room->getClosetSpriteAtTileXY({map.width / 2, map.height / 2})) {
            nearest->moveOffset(engine::Vec2::ZERO);
        }
    }
    ResTable* table = ResTable::getInstance();
    decorations_ = table->getDecorationItems();
    categories_ = table->getCategoryRoomItems();
    CharacterManager* characters = CharacterManager::getInstance();
    const int wanted = characters->getDecorationEditorCategory();
    const CategoryItem category = table->getCategoryItemById(wanted);
    // The lookup returns an item, not a pointer, so an unknown id shows up as a mismatch: wanted
    // 11 with a returned id of -1 takes the fallback. A negative id is refused even when it
    // matches.
    if (category.getId() != wanted || category.getId() < 0) {
        // A category this device has not heard of (a prize from a list not fetched yet)
        // would leave an empty row: open on the first category instead.
        const CategoryItem first = updateMenuView();
        // The stored choice is replaced only by a real category; with a negative id it stays as it
        // was.
        if (first.getId() >= 0) characters->setDecorationEditorCategory(first.getId());
        reloadData(decoItemsWithCategory(first));
        return;
    }
    // The row for the parent category is laid out before the wanted category is selected in it.
    layoutMenuView(category.getParentId());
    updateMenuView(wanted);
    reloadData(decoItemsWithCategory(wanted));
}

void DecoScene::onEnterTransitionDidFinish()
{
    ScrollMapScene::onEnterTransitionDidFinish();
    if (IsometricScene* room = getIsometricScene()) {
        DecorationManager* manager = DecorationManager::getInstance();
        // Held as a local list, so the loop does not depend on the room scene's own list while
        // items are cleared from the manager.
        const RoomItemList invalid = room->getInvalidRoomItems();
        for (const auto& item : invalid) manager->clearItemFromRoom(item.get());
        if (!invalid.empty()) {
            // Emptied before the sync, so the same items are not handled again at the next
            // transition. The sync then gives the room scene the manager's shortened list.
            room->setInvalidRoomItems({});
            syncRoomScene();
        }
    }
    // This method can run again on a later entry, so guide_ is tested to avoid adding a second
    // guide over one still showing.
    if (!guide_ && !IndexGuideLayer::isPlayed(IndexGuideLayer::IndexDecoAddLayer)) {
        if (IndexGuideLayer* guide = IndexGuideLayer::create(IndexGuideLayer::IndexDecoAddLayer)) {
            if (engine::ui::Widget* open = getWidget(kOpenInventoryTag)) open->setVisible(false);
            guide_ = guide;
            engine::RefPtr<DecoScene> keep(this);
            guide->setTapCallback([keep] {
                // The plain pointer is taken first because removing the guide may destroy this
                // callback, and the captured reference with it.
                DecoScene* editor = keep.get();
                if (editor->guide_) {
                    editor->guide_->removeFromParent();
                    // Cleared before the panel is used: while guide_ is set, showPanel keeps the
                    // open button hidden even when the panel closes.
                    editor->guide_ = nullptr;
                }
                IndexGuideLayer::setPlayed(IndexGuideLayer::IndexDecoAddLayer);
                editor->openInventoryButtonClicked(nullptr, engine::ui::Widget::TouchEventType::ENDED);
            });
            addChild(guide, kTopZOrder - 1);
        }
    }
}

void DecoScene::onExit()
{
    // The room scene writes every sprite back and drops them on exit; nothing may be left
    // on an unchecked place then, nor held by the editor afterwards.
    if (selected_) finishSelection();
    forgetSelection();
    ScrollMapScene::onExit();
    if (IsometricScene* room = getIsometricScene()) room->disableTouchDecorationSprite();
    // Textures stay cached for the default floor and wall and for whatever is in the room. Other
    // catalogue items lose theirs, while thumbnails are cleared for the whole catalogue.
    std::set<int> kept{IsometricScene::kDefaultFloorId, IsometricScene::kDefaultWallId};
    for (const auto& item : DecorationManager::getInstance()->getRoomItems()) kept.insert(item->getId());
    for (const auto& material : decorations_) {
        material->clearThumbCache();
        if (!kept.count(material->getId())) material->clearTextureCache();
    }
}

// The save and open buttons show when the panel does not. With a guide on screen, showPanel(false)
// brings back the save button but not the open button.
void DecoScene::showPanel(bool open)
{
    for (int tag : {kSaveTag, kOpenInventoryTag}) {
        if (engine::ui::Widget* button = getWidget(tag)) button->setVisible(!open && !(tag == kOpenInventoryTag && guide_));
    }
    if (panel_) panel_->setVisible(open);
}

void DecoScene::openInventoryButtonClicked(engine::Ref*, engine::ui::Widget::TouchEventType type)
{
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    // The panel covers a settled room: a sprite still being placed is recorded, returned or
    // dropped first.
    finishSelection();
    showPanel(true);
}

void DecoScene::closeInventoryButtonClicked(engine::Ref*, engine::ui::Widget::TouchEventType type)
{
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    showPanel(false);
}

void DecoScene::backCallback(engine::Ref*, engine::ui::Widget::TouchEventType type)
{
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    // Must precede hasRoomChanged, so that a move still in progress is settled before the room is
    // compared.
    finishSelection();
    // Stays set while the dialog waits for an answer; choosing to stay resets it.
    leaving_ = true;
    if (DecorationManager::getInstance()->hasRoomChanged()) {
        // "取消" is the dialog's done button and stays; "确定" is its cancel button and leaves.
        showDialog(
            kTextUnsaved, kTextCancel, [this] { leaving_ = false; }, kTextConfirm,
            [this] {
                DecorationManager::getInstance()->restoreRoomItems();
                leaveEditor();
            });
        return;
    }
    exitDecorateRoom();
    leaveEditor();
}

// gone_ is set before the pop so that work already queued through nextFrame is dropped instead of
// running on an editor that has left.
void DecoScene::leaveEditor()
{
    gone_ = true;
    engine::Director::getInstance()->popScene();
}

// An empty button text means that button is not created. If the dialog itself cannot be created,
// neither action runs.
void DecoScene::showDialog(const std::string& text, const std::string& doneText, std::function<void()> done,
                           const std::string& cancelText, std::function<void()> cancel)
{
    // The cancel flag comes first and the done flag second, the reverse of this method's own
    // parameter order.
    DialogLayer* dialog = DialogLayer::createDialog(!cancelText.empty(), !doneText.empty());
    if (!dialog) return;
    dialog->setContentText(text);
    if (!doneText.empty()) dialog->setDoneButtonText(doneText);
    if (!cancelText.empty()) dialog->setCancelButtonText(cancelText);
    // Each action is copied out before the dialog goes, since the dialog owns the callback.
    dialog->operateButtonListener([dialog, done] {
        std::function<void()> action = done;
        dialog->dismiss();
        if (action) action();
    });
    dialog->closeButtonListener([dialog, cancel] {
        std::function<void()> action = cancel;
        dialog->dismiss();
        if (action) action();
    });
    addChild(dialog, kTopZOrder);
}

void DecoScene::startBusy()
{
    if (!indicator_) return;
    indicator_->setVisible(true);
    indicator_->startAnimating();
}

// Both conditions must hold, matching the pair that startBusy sets and stopBusy clears. Without an
// indicator the editor never counts as busy.
bool DecoScene::isBusy() const
{
    return indicator_ && indicator_->isVisible() && indicator_->isAnimating();
}

void DecoScene::stopBusy()
{
    // The layer itself goes too: shown, it would swallow every touch.
    if (!indicator_) return;
    indicator_->stopAnimating();
    indicator_->setVisible(false);
}

// The captured reference keeps the editor alive until the work is due, so the work itself may use
// a plain this. It is skipped when the editor is leaving or has no parent by then.
void DecoScene::nextFrame(std::function<void()> work)
{
    engine::RefPtr<DecoScene> keep(this);
    engine::runOnMainThread([keep, work = std::move(work)] {
        if (keep->gone_ || !keep->getParent()) return;
        work();
    });
}

// Drops the reference without recording or moving the sprite, unlike finishSelection. Used where
// the sprite is about to go or has already been settled.
void DecoScene::forgetSelection()
{
    selected_ = nullptr;
}

void DecoScene::syncRoomScene()
{
    if (IsometricScene* room = getIsometricScene()) room->setRoomItems(DecorationManager::getInstance()->getRoomItems());
}

// The selection is forgotten, not finished, because the sprites it could point to are cleared
// next. The room is then refilled from DecorationManager and the panel closed to show the result.
void DecoScene::onChangeDecorationSuit(DecorationSuit*)
{
    forgetSelection();
    if (IsometricScene* room = getIsometricScene()) {
        room->clearRoomObjects();
        room->setRoomItems(DecorationManager::getInstance()->getRoomItems());
    }
    showPanel(false);
}
