// The face editor: tabs of the face categories, a card per face part, the avatar on its stand.
#include "game/editors/CustomFaceScene.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/EventNames.h"
#include "game/app/Toast.h"
#include "game/catalogue/DownloadInfo.h"
#include "game/catalogue/FileDownload.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/editors/CustomFaceSceneDelegate.h"
#include "game/editors/browser/CateButton.h"
#include "game/editors/browser/PageButtonLayer.h"
#include "game/editors/browser/PageViewManager.h"

#include <cmath>
#include <string>

namespace {

// Lets the player build a face part by part, with category tabs above pages of cards and the
// avatar showing the result. Entering the scene copies the face items for the role's gender; a tab
// filters them into shown_, and the page manager asks this layer, as its data source, for the
// cards. A tapped card is applied at once, or after its package has been downloaded. Changes go to
// the avatar and to edited_, while initial_ keeps the starting face for cancelling. Saving and
// closing are left to the delegate.
constexpr float kAvatarX = -15;
constexpr float kAvatarY = 20;
constexpr float kFirstTabX = 13;
constexpr float kDividerOffset = 16;
constexpr float kTabStep = 31;

// The creation pictures are large and shown once.
const char* const kScreenPictures[] = {
    "userinterface/create/creat01_bg.png",        "userinterface/create/creat01_ground.png",
    "userinterface/create/creat01_bgstaff_1.png", "userinterface/create/creat01_bgstaff_3.png",
    "userinterface/create/creat01_bgstaff_2.png", "userinterface/create/creat_title_bglight.png",
    "userinterface/create/creat03_title.png",     "userinterface/create/creat03_ground_shadow.png",
};

// Runs the action when a touch ends on the widget. The listener keeps a copy of the action, so
// whatever the action captures by pointer must live as long as the widget can be touched.
void onEnded(engine::ui::Widget* widget, std::function<void()> action)
{
    widget->addTouchEventListener([action](engine::Ref*, engine::ui::Widget::TouchEventType type) {
        if (type == engine::ui::Widget::TouchEventType::ENDED) action();
    });
}

} // namespace

engine::Scene* CustomFaceScene::createScene(const KessaHouse::Protocol_RoleInfo& record,
                                            CustomFaceSceneDelegate* delegate)
{
    CustomFaceScene* layer = create();
    if (!layer) return nullptr;
    // Must be done before the scene is entered: onEnter picks the face items by the gender in this
    // record.
    layer->setRoleInfo(record);
    layer->setDelegate(delegate);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

CustomFaceScene* CustomFaceScene::create()
{
    auto* layer = new CustomFaceScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    engine::log("CustomFaceScene: %s could not be built", kLayoutFile);
    return nullptr;
}

CustomFaceScene* CustomFaceScene::fromScene(engine::Scene* scene)
{
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<CustomFaceScene*>(child)) return layer;
    }
    return nullptr;
}

CustomFaceScene::~CustomFaceScene()
{
    removeDownloadListener();
    // The manager outlives nothing of ours, but it must not ask a destroyed source.
    if (manager_) manager_->setDataSource(nullptr);
}

bool CustomFaceScene::init()
{
    if (!engine::Layer::init()) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // The same grid later gives the panel size, the page count and the index of each card, so
    // these three agree with each other.
    grid_ = face::calculateContentMatrix(visible);
    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile(kLayoutFile, visible);
    if (!root) return false;
    addChild(root);
    // Accepts a null parent and returns null, so nested lookups need no checks between them. One
    // missing outer widget logs a line for each lookup made beneath it.
    auto find = [](engine::ui::Widget* parent, int tag) -> engine::ui::Widget* {
        engine::ui::Widget* widget = parent ? parent->seekWidgetByTag(tag) : nullptr;
        if (!widget) engine::log("CustomFaceScene: %s has no tag %d", kLayoutFile, tag);
        return widget;
    };
    engine::ui::Widget* node = find(root, kNodeTag);
    // A layout without this node still counts as built: the screen opens without buttons, stand,
    // tabs or pages, and the other methods test for those nulls.
    if (!node) return true;
    if (auto* back = dynamic_cast<engine::ui::Button*>(find(node, kBackTag))) {
        back->setPressedActionEnabled(true);
        onEnded(back, [this] { backButtonClicked(); });
    }
    if (auto* done = dynamic_cast<engine::ui::Button*>(find(node, kDoneTag))) {
        done->setPressedActionEnabled(true);
        onEnded(done, [this] { doneButtonClicked(); });
    }
    stand_ = find(node, kStandTag);
    engine::ui::Widget* content = find(node, kContentTag);
    if (!content) return true;
    // The panel fits whole cards at this visible size: the tab row takes the extra height on
    // top, the page area the rest; the layout's places are then worked out again.
    const engine::Size contentSize = face::calculateContentSize(grid_);
    content->setContentSize(contentSize);
    tabRow_ = dynamic_cast<engine::ui::ScrollView*>(find(find(content, kTabPanelTag), kTabRowTag));
    engine::ui::Widget* pageArea = find(content, kPagePanelTag);
    auto* pageView = dynamic_cast<engine::ui::PageView*>(find(pageArea, kPageViewTag));
    // The tab row's share is taken off the height and the width is kept. With an extra height of
    // 80, for example, a content panel of 600 by 500 would leave pages of 600 by 420.
    const engine::Size pageSize{contentSize.width, contentSize.height - face::kExtraHeight};
    if (pageArea) pageArea->setContentSize(pageSize);
    if (pageView) pageView->setContentSize(pageSize);
    // Goes from the outer panel to the inner ones, after all the new sizes are set, so that each
    // layout works with its final size. A null page area fails the cast and is skipped.
    for (engine::Node* panel : {static_cast<engine::Node*>(node), static_cast<engine::Node*>(content),
                                static_cast<engine::Node*>(pageArea)}) {
        if (auto* layout = dynamic_cast<engine::ui::Layout*>(panel)) layout->doLayout();
    }
    if (pageView) {
        // Without a page view there is no manager, and the methods that use manager_ test it
        // first.
        manager_ = engine::RefPtr<PageViewManager>(PageViewManager::create());
        manager_->setDataSource(this);
        manager_->setPageView(pageView);
    }
    return true;
}

void CustomFaceScene::setRoleInfo(const KessaHouse::Protocol_RoleInfo& record)
{
    // Two copies with different jobs: initial_ is what backButtonClicked puts back on the avatar,
    // edited_ collects the changes and is what gets saved.
    initial_ = record;
    edited_ = record;
}

void CustomFaceScene::onEnter()
{
    engine::Layer::onEnter();
    // onEnter can run more than once for the same layer, so the old avatar is detached before a
    // new one is asked for.
    if (avatar_) avatar_->removeFromParent();
    avatar_ = CharacterManager::getInstance()->getMyself("shop");
    if (avatar_) {
        if (stand_) {
            avatar_->setPosition(stand_->getContentSize().width / 2 + kAvatarX, kAvatarY);
            stand_->addChild(avatar_);
        } else {
            addChild(avatar_);
        }
    }
    ResTable* table = ResTable::getInstance();
    categories_ = table->getCategoryFaceItems();
    // Emptied first, or a second entry would list every face part twice.
    items_.clear();
    for (const auto& item : table->getFaceItems(face::faceSexForGender(edited_.gender))) {
        // Makes an item of its own from each table entry; the counted reference keeps it alive
        // while it is in items_, in shown_ or waiting for a download.
        items_.push_back(engine::RefPtr<ClothingMaterial>(ClothingMaterial::create(item.get())));
    }
    // The tabs must exist before updateMenuView can mark one of them, and items_ must be filled
    // before the first category is filtered out of it.
    layoutMenuView();
    updateMenuView(kFirstCategory);
    reloadData(generateSubVectorWithType(kFirstCategory));
}

void CustomFaceScene::onExit()
{
    engine::Layer::onExit();
    // Drops these pictures from the texture cache when the screen is left, so the cache does not
    // go on holding them.
    for (const char* picture : kScreenPictures) engine::TextureCache::getInstance().removeTextureForKey(picture);
}

void CustomFaceScene::layoutMenuView()
{
    if (!tabRow_) return;
    engine::Node* inner = tabRow_->getInnerContainer();
    // Clears the tabs and dividers of an earlier entry, since the row is built afresh each time.
    inner->removeAllChildren();
    const float height = tabRow_->getContentSize().height;
    const float y = height / 2 + 2;
    float x = kFirstTabX;
    for (std::size_t i = 0; i < categories_.size(); ++i) {
        const CategoryItem& category = categories_[i];
        CateButton* tab = CateButton::create();
        if (!tab) continue;
        tab->setAnchorPoint({0, 0.5f});
        tab->setPosition(x, y);
        tab->setCategoryText(category.getDescription());
        // The tag carries the category ID, by which updateMenuView later recognises the selected
        // tab.
        tab->setTag(category.getId());
        const int id = category.getId();
        onEnded(tab, [this, id] { menuButtonClicked(id); });
        inner->addChild(tab);
        const float width = tab->getContentSize().width;
        // Dividers stand between tabs, so the last tab gets none.
        if (i + 1 < categories_.size()) {
            if (engine::Sprite* divider = engine::Sprite::create(kDivider)) {
                divider->setPosition(x + width + kDividerOffset, y);
                inner->addChild(divider);
            }
        }
        // Cuts the next start down to a whole number. The first tab starts at 13; if it is 50.5
        // wide, its divider sits at 79.5 and the next tab starts at 94 instead of 94.5.
        x = std::trunc(x + width + kTabStep);
    }
    // After the loop x lies one step beyond the last tab, which leaves a margin at the end of the
    // scrollable width.
    tabRow_->setInnerContainerSize({x, height});
}

void CustomFaceScene::updateMenuView(int categoryId)
{
    if (!tabRow_) return;
    for (engine::Node* child : tabRow_->getInnerContainer()->getChildren()) {
        // Sets the state on every tab, so the one selected before is cleared in the same pass. The
        // cast passes over the dividers, which are children of the same container.
        if (auto* tab = dynamic_cast<CateButton*>(child)) tab->setSelected(tab->getTag() == categoryId);
    }
}

void CustomFaceScene::menuButtonClicked(int categoryId)
{
    updateMenuView(categoryId);
    reloadData(generateSubVectorWithType(categoryId));
}

// The result shares the items with items_ instead of copying them, and keeps their order. A
// category without items gives an empty list.
face::FaceList CustomFaceScene::generateSubVectorWithType(int categoryId) const
{
    face::FaceList list;
    for (const auto& item : items_) {
        if (item->getCategoryId() == categoryId) list.push_back(item);
    }
    return list;
}

void CustomFaceScene::reloadData(const face::FaceList& list)
{
    // Must be set before the manager reloads, because subViewAtPosition looks its cards up in
    // shown_.
    shown_ = list;
    if (manager_) manager_->reloadData(face::pageCount(shown_.size(), grid_));
}

engine::Size CustomFaceScene::contentSizeOfPageView(int page)
{
    // An empty size is returned when there is no manager or no page view to measure.
    return manager_ && manager_->getPageView() ? manager_->getPageView()->getContentSize() : engine::Size{};
}

engine::Node* CustomFaceScene::subViewAtPosition(int page, int row, int column)
{
    PageButtonLayer* card = PageButtonLayer::create();
    if (!card) return nullptr;
    const int index = face::cardIndex(grid_, page, row, column);
    // The last page may have more places than items. With 10 items and 6 cards to a page, indexes
    // 10 and 11 have no item, and those places get a reset card without a tap action.
    if (index < 0 || index >= static_cast<int>(shown_.size())) {
        card->reset();
        return card;
    }
    ClothingMaterial* item = shown_[index].get();
    // The mark comes from what the avatar is wearing, not from edited_, so the avatar has to be
    // changed before the cards are built again.
    card->setSelected(avatar_ && avatar_->isFaceOn(item));
    const std::string icon = item->getIconFile();
    // Uses the local picture when the file exists; otherwise the card gets the address, together
    // with the item's ID as text.
    if (!icon.empty() && engine::FileUtils::getInstance()->isFileExist(icon)) {
        card->setImage(icon);
    } else {
        card->setImageURL(item->getIconUrl(), std::to_string(item->getId()));
    }
    card->setDesc("");
    if (PushButton* button = card->getButton()) {
        button->setTag(index);
        // The index refers to the list shown when the card was made, and faceButtonClicked checks
        // it against the current list.
        onEnded(button, [this, index] { faceButtonClicked(index); });
    }
    return card;
}

void CustomFaceScene::faceButtonClicked(int index)
{
    if (index < 0 || index >= static_cast<int>(shown_.size())) return;
    ClothingMaterial* item = shown_[index].get();
    if (!item->hasDownLoaded()) {
        // Without its pictures the part would leave a gap in the face: fetch it first.
        downloadFacePart(item);
        return;
    }
    applyFacePart(item);
}

void CustomFaceScene::applyFacePart(ClothingMaterial* item)
{
    // The avatar comes first because the reload reads the selection from it. edited_ records the
    // part under its category, so another choice in the same category takes its place.
    if (avatar_) avatar_->changeFace(item);
    face::setFacePart(edited_, item->getCategoryId(), item->getId());
    if (manager_) manager_->reloadPagesData();
}

void CustomFaceScene::removeDownloadListener()
{
    // May be called when nothing is pending. The listener is taken out of the dispatcher before
    // the reference is dropped, so the pointer handed over is still valid.
    if (!downloadListener_) return;
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(downloadListener_.get());
    downloadListener_.reset();
}

void CustomFaceScene::downloadFacePart(ClothingMaterial* item)
{
    // Only one download is listened for at a time: a new request ends the wait for an earlier one.
    removeDownloadListener();
    DownloadInfo info{item->getPackageUrl(), std::to_string(item->getId()), {}, {}};
    // The returned name is the event to listen for; an empty one means that no download was
    // started, so the player gets the failure message and no indicator appears.
    const std::string name = FileDownload::getInstance()->downloadResFile(info);
    if (name.empty()) {
        engine::log("CustomFaceScene: face part %d has no package address", item->getId());
        Toast::displayToast(kDownloadFailedText, this, 1);
        return;
    }
    startIndicatorAnimation();
    // These references keep the layer and the item alive until the download reports back, even if
    // the scene is left or another tab replaces shown_.
    engine::RefPtr<CustomFaceScene> self = this;
    engine::RefPtr<ClothingMaterial> held = item;
    downloadListener_ = engine::EventListenerCustom::create(name, [self, held](engine::EventCustom* event) {
        const auto* result = static_cast<const DownloadInfo*>(event->getUserData());
        // The outcome is read here, while the event and its data are still at hand; just the flag
        // travels on to the main thread. Missing data counts as a failure.
        const bool ok = result && result->status == STATUS_SUCCESS;
        engine::runOnMainThread([self, held, ok] {
            // Removing the listener drops the references it captured, but this task has its own,
            // so self and held stay valid to the end.
            self->removeDownloadListener();
            // If the player has left the editor by now, the part is not applied and no message
            // appears.
            if (!self->isRunning()) return;
            self->stopIndicatorAnimation();
            if (!ok) {
                Toast::displayToast(kDownloadFailedText, self.get(), 1);
                return;
            }
            self->applyFacePart(held.get());
        });
    });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(downloadListener_.get(), 1);
}

void CustomFaceScene::doneButtonClicked()
{
    // Hands over the edited record and leaves the scene open; closing it is the delegate's task,
    // as CreateStyleScene does with popScene.
    if (delegate_) delegate_->faceSceneDidSave(this, edited_);
}

void CustomFaceScene::backButtonClicked()
{
    // The parts tried on are already on the avatar, so the starting face is put back before the
    // delegate closes the editor. edited_ is simply not passed on.
    updateRoleFace(initial_);
    if (delegate_) delegate_->faceSceneDidCancel(this);
}

void CustomFaceScene::updateRoleFace(const KessaHouse::Protocol_RoleInfo& record)
{
    if (!avatar_) return;
    ResTable* table = ResTable::getInstance();
    for (int64_t id : {record.part10, record.part4, record.part6, record.part11, record.part7}) {
        // Looks in the full table and not in items_; a part whose ID is not found there is left as
        // it is on the avatar.
        if (ClothingMaterial* item = table->getFaceItemById(static_cast<int>(id))) avatar_->changeFace(item);
    }
}

void CustomFaceScene::startIndicatorAnimation()
{
    // Created on first use and reused while it exists, so repeated starts do not stack indicators.
    if (!indicator_) {
        indicator_ = IndicatorLayer::create();
        if (!indicator_) return;
        indicator_->setHidenWhenStop(true);
        indicator_->setTouchEnabled(true); // the editor takes no taps while the delegate saves
        addChild(indicator_, kIndicatorZOrder);
    }
    indicator_->startAnimating();
}

void CustomFaceScene::stopIndicatorAnimation()
{
    if (!indicator_) return;
    indicator_->stopAnimating();
    indicator_->removeFromParent();
    // Cleared because the layer has just let go of the node; the next start then makes a new
    // indicator instead of using a stale pointer.
    indicator_ = nullptr;
}
