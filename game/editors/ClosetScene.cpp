// The closet: category tabs, clothing cards, trying on, downloads, suits and the two saves.
#include "game/editors/ClosetScene.h"

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/AudioEngine.h"
#include "game/app/DialogLayer.h"
#include "game/app/EventNames.h"
#include "game/app/PushButton.h"
#include "game/app/ScreenHooks.h"
#include "game/app/SettingsKeys.h"
#include "game/app/Toast.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/DownloadInfo.h"
#include "game/catalogue/FileDownload.h"
#include "game/catalogue/ResTable.h"
#include "game/editors/browser/CateButton.h"
#include "game/editors/browser/PageButtonLayer.h"
#include "game/editors/browser/PageViewManager.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"

#include <cmath>

namespace {

// Runs the closet screen, where the player browses clothes, tries them on an avatar and saves the
// outfit. init builds the fixed widgets once; onEnter fetches the avatar and the catalogue, and a
// category then selects the grid and the list from which the page manager asks for cards. A tapped
// card is worn at once, or downloaded first and worn when the download event arrives. Suits,
// downloads and server saves finish through callbacks, with a touch-blocking indicator up while
// they wait. The avatar holds the tried outfit until a save succeeds.
constexpr float kAvatarY = 30;
constexpr float kFirstTabX = 13;
constexpr float kDividerOffset = 16;
constexpr float kTabStep = 31;
// Entries at or below this are built-in defaults: they never go into a save.
constexpr int kLastDefaultId = 10000;
// Served items of the first catalogue generation; still wearable, but flagged for replacement.
constexpr int kLastFaultyId = 99999;
// What a save sends while the player waits on the closet.
constexpr int8_t kOutfitUpdate = 1;

constexpr const char* kShineName = "ClothSingleAnimation";
constexpr const char* kShineImage = "Animation/ClothSingleAnimation/ClothSingleAnimation0.png";
constexpr const char* kShineIndex = "Animation/ClothSingleAnimation/ClothSingleAnimation0.plist";
constexpr const char* kShineExport = "Animation/ClothSingleAnimation/ClothSingleAnimation.ExportJson";
constexpr const char* kSuitShineExport = "Animation/ClothSuitAnimation/ClothSuitAnimation.ExportJson";
constexpr const char* kSuitShineImage = "Animation/ClothSuitAnimation/ClothSuitAnimation0.png";
constexpr const char* kShineMovement = "shine";
constexpr const char* kMaleTab = "userinterface/closet/myclothe_menubar_boy_chosen.png";
constexpr const char* kDivider = "userinterface/deco/zhuangxiu_menubar_divideline.png";
constexpr const char* kClosetPictures = "userinterface/closet/";

// Reacts to a finished touch alone, so pressing, dragging or a cancelled touch does not trigger
// the action. The action is copied into the listener and may outlive the caller's scope.
void onEnded(engine::ui::Widget* widget, std::function<void()> action)
{
    widget->addTouchEventListener([action](engine::Ref*, engine::ui::Widget::TouchEventType type) {
        if (type == engine::ui::Widget::TouchEventType::ENDED) action();
    });
}

// The limit itself is included: 10000 is a default, 10001 is not.
bool isDefaultEntry(const ClothingMaterial* item) { return item->getId() <= kLastDefaultId; }

// An item on the device without its atlas index would go on invisibly and then be saved: such
// an item is left alone. A suit has no atlas of its own, and an item still to be downloaded
// gets its atlas with the package.
bool hasAtlas(ClothingMaterial* item)
{
    const std::string atlas = item->getPlistFile();
    if (atlas.empty()) return false;
    if (ClothSuit::isClothSuit(item) || !item->hasDownLoaded()) return true;
    if (engine::FileUtils::getInstance()->isFileExist(atlas)) return true;
    engine::log("ClosetScene: item %d has no atlas index %s", item->getId(), atlas.c_str());
    return false;
}

} // namespace

engine::Scene* ClosetScene::createScene()
{
    ClosetScene* layer = create();
    if (!layer) return nullptr;
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

ClosetScene* ClosetScene::create()
{
    auto* layer = new ClosetScene();
    if (layer->init()) {
        // Handed to autorelease after init succeeds; a failed layer is deleted directly instead,
        // so it must not be in the pool as well.
        layer->autorelease();
        return layer;
    }
    engine::log("ClosetScene: %s could not be built", layer->layoutFile_.c_str());
    delete layer;
    return nullptr;
}

ClosetScene* ClosetScene::fromScene(engine::Scene* scene)
{
    if (!scene) return nullptr;
    // Looks at direct children, which is where createScene puts the layer; a closet nested deeper
    // is not found.
    for (engine::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<ClosetScene*>(child)) return layer;
    }
    return nullptr;
}

// Also runs for a layer whose init failed, so members that may not exist yet are tested first. The
// listeners and the page manager hold plain pointers to this layer and must be detached before it
// goes.
ClosetScene::~ClosetScene()
{
    removeRoleListener();
    removeDownloadListener();
    if (manager_) {
        manager_->setDataSource(nullptr);
        manager_->setDelegate(nullptr);
    }
    if (shine_) shine_->getAnimation()->stop();
    auto& armatures = engine::armature::ArmatureDataManager::getInstance();
    armatures.removeArmatureFileInfo(kShineExport);
    armatures.removeArmatureFileInfo(kSuitShineExport);
    engine::TextureCache::getInstance().removeTextureForKey(kShineImage);
    engine::TextureCache::getInstance().removeTextureForKey(kSuitShineImage);
}

engine::ui::Widget* ClosetScene::find(engine::ui::Widget* parent, int tag) const
{
    // A null parent gives null without a log line, so lookups can be chained and a missing panel
    // is reported once, not again for each widget inside it.
    engine::ui::Widget* widget = parent ? parent->seekWidgetByTag(tag) : nullptr;
    if (!widget && parent) engine::log("ClosetScene: %s has no tag %d", layoutFile_.c_str(), tag);
    return widget;
}

bool ClosetScene::init()
{
    if (!engine::Layer::init()) return false;
    // Decides the layout, the tab picture, the entry sound and which clothes are listed.
    female_ = CharacterManager::getInstance()->getMyGender() == 1;
    layoutFile_ = female_ ? kFemaleLayout : kMaleLayout;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile(layoutFile_, visible);
    // A missing layout is fatal, while a missing widget inside it is not: the members stay null
    // and later code tests them.
    if (!root) return false;
    addChild(root);
    suit_ = engine::RefPtr<ClothSuit>(ClothSuit::create());

    if (engine::ui::Widget* strip = find(root, kStripTag)) {
        strip->setContentSize({visible.width, strip->getContentSize().height});
    }
    if (engine::ui::Widget* main = find(root, kMainPanelTag)) {
        // The cast also turns a widget of the wrong type into null, so it is skipped in the same
        // way as a missing one.
        if (auto* back = dynamic_cast<engine::ui::Button*>(find(main, kReturnTag))) {
            back->setPressedActionEnabled(true);
            onEnded(back, [this] { returnButtonClicked(); });
        }
        if (auto* save = dynamic_cast<engine::ui::Button*>(find(main, kSaveTag))) {
            save->setPressedActionEnabled(true);
            if (auto* push = dynamic_cast<PushButton*>(save)) push->setRingBell("save_room.mp3");
            onEnded(save, [this] { saveButtonClicked(); });
        }
        stand_ = find(main, kStandTag);
    }
    if (stand_) {
        auto& armatures = engine::armature::ArmatureDataManager::getInstance();
        // Data that is already loaded is reused; otherwise the load counts as successful when it
        // returns the expected name. If neither holds, shine_ stays null and the closet works
        // without the effect.
        if (armatures.hasArmatureData(kShineName) ||
            armatures.addArmatureFileInfo(kShineImage, kShineIndex, kShineExport) == kShineName) {
            shine_ = engine::RefPtr<engine::armature::Armature>(engine::armature::Armature::create(kShineName));
        }
        if (shine_) {
            const engine::Size size = stand_->getContentSize();
            shine_->setPosition(size.width / 2, size.height / 2);
            shine_->setVisible(false);
            stand_->addChild(shine_.get(), 1);
        }
    }

    // The panel is sized once, for whole ordinary cards at this visible size; the menu bar keeps
    // the top margin and the pages take the rest.
    content_ = find(root, kContentTag);
    if (content_) {
        // Any category but suits would give the same ordinary card. At 1136 × 640 the panel
        // becomes 24 + 166 × 4 = 688 wide and 27 + 191 × 2 + 84 = 493 high.
        const closet::Grid ordinary = closet::gridForCategory(closet::kRecommendedCategory, visible);
        const engine::Size size = closet::contentPanelSize(ordinary);
        content_->setContentSize(size);
        if (engine::ui::Widget* bar = find(content_, kMenuBarTag)) {
            bar->setContentSize({size.width - 24, bar->getContentSize().height});
            menu_ = dynamic_cast<engine::ui::ScrollView*>(find(bar, kMenuTag));
            if (menu_) menu_->setContentSize({size.width - 44, menu_->getContentSize().height});
            if (auto* layout = dynamic_cast<engine::ui::Layout*>(bar)) layout->doLayout();
        }
        engine::ui::Widget* pageArea = find(content_, kPageAreaTag);
        // Takes off the margin that contentPanelSize added for the menu bar: 493 - 84 leaves 409
        // for the pages.
        const engine::Size pageSize{size.width, size.height - closet::kTopMargin};
        if (pageArea) pageArea->setContentSize(pageSize);
        auto* pageView = dynamic_cast<engine::ui::PageView*>(find(pageArea, kPageViewTag));
        if (pageView) pageView->setContentSize(pageSize);
        pageLabel_ = dynamic_cast<engine::ui::Text*>(find(pageArea, kPageLabelTag));
        if (auto* layout = dynamic_cast<engine::ui::Layout*>(pageArea)) layout->doLayout();
        if (auto* layout = dynamic_cast<engine::ui::Layout*>(content_)) layout->doLayout();
        // The manager exists only together with a page view, which is why later uses test manager_
        // first.
        if (pageView) {
            manager_ = engine::RefPtr<PageViewManager>(PageViewManager::create());
            manager_->setDataSource(this);
            manager_->setDelegate(this);
            manager_->setPageView(pageView);
        }
    }
    if (auto* layout = dynamic_cast<engine::ui::Layout*>(root)) layout->doLayout();
    return true;
}

void ClosetScene::onEnter()
{
    engine::Layer::onEnter();
    CharacterManager* manager = CharacterManager::getInstance();
    // Entering again fetches a new avatar, so the previous one is taken off first and the stand
    // never holds two.
    if (avatar_) avatar_->removeFromParent();
    avatar_ = manager->getMyself("shop");
    if (avatar_) {
        if (stand_) {
            avatar_->setPosition(stand_->getContentSize().width / 2, kAvatarY);
            stand_->addChild(avatar_);
        } else {
            addChild(avatar_);
        }
    }
    ResTable* table = ResTable::getInstance();
    categories_ = table->getCategoryRoleItems();
    items_.clear();
    // The table's gender codes differ from getMyGender, where 1 means female; here female is 2 and
    // male is 1.
    for (const auto& item : table->getClothItems(female_ ? 2 : 1)) {
        // A built-in default can be put on but never saved: it is not offered.
        if (isDefaultEntry(item.get())) continue;
        items_.push_back(engine::RefPtr<ClothingMaterial>(ClothingMaterial::create(item.get())));
    }
    // menuButtonClicked stores the chosen tab in the manager, so a closet opened later starts on
    // the same category.
    category_ = manager->getClosetCategory();
    // The tabs must be built before updateMenuView, which marks the selected one among those that
    // exist.
    layoutMenuView();
    updateMenuView(category_);
    reloadData(category_);
}

void ClosetScene::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    AudioEngine::getInstance()->playEffect(female_ ? "real_14.mp3" : "real_3.mp3");
}

void ClosetScene::onExit()
{
    engine::Layer::onExit();
    engine::TextureCache::getInstance().removeTexturesWithKeyPrefix(kClosetPictures);
}

void ClosetScene::layoutMenuView()
{
    if (!menu_) return;
    engine::Node* inner = menu_->getInnerContainer();
    // onEnter calls this on each entry, so the old tabs and dividers are removed before new ones
    // are added.
    inner->removeAllChildren();
    const float height = menu_->getContentSize().height;
    const float y = std::trunc(height / 2 + 2);
    float x = kFirstTabX;
    for (const CategoryItem& category : categories_) {
        CateButton* tab = CateButton::create();
        if (!tab) continue;
        tab->setAnchorPoint({0, 0.5f});
        tab->setPosition(x, y);
        tab->setCategoryText(category.getDescription());
        const int id = category.getId();
        // The tag carries the category ID; updateMenuView compares it to find the selected tab.
        tab->setTag(id);
        if (!female_) tab->setSelectedBgImg(kMaleTab);
        onEnded(tab, [this, id] { menuButtonClicked(id); });
        inner->addChild(tab);
        const float width = tab->getContentSize().width;
        if (id == closet::kSuitCategory || id == closet::kRecommendedCategory) {
            if (engine::Sprite* divider = engine::Sprite::create(kDivider)) {
                // The divider sits inside the gap between two tabs. For a first tab 60 wide it is
                // at 13 + 60 + 16 = 89, and the next tab starts at 13 + 60 + 31 = 104.
                divider->setPosition(x + width + kDividerOffset, y);
                inner->addChild(divider);
            }
        }
        x = std::trunc(x + width + kTabStep);
    }
    // After the loop x is past the last tab plus one step, so the scroll area ends with some free
    // room.
    menu_->setInnerContainerSize({x, height});
}

void ClosetScene::updateMenuView(int category)
{
    if (!menu_) return;
    for (engine::Node* child : menu_->getInnerContainer()->getChildren()) {
        // Dividers share the container with the tabs; the cast skips them.
        if (auto* tab = dynamic_cast<CateButton*>(child)) tab->setSelected(tab->getTag() == category);
    }
}

void ClosetScene::menuButtonClicked(int category)
{
    CharacterManager::getInstance()->setClosetCategory(category);
    category_ = category;
    updateMenuView(category);
    reloadData(category);
}

// The recommended tab collects marked items from all categories and sorts them. Other tabs match
// the category exactly and keep the catalogue's order.
ClosetScene::ItemList ClosetScene::generateSubVectorWithType(int category) const
{
    ItemList list;
    if (category == closet::kRecommendedCategory) {
        for (const auto& item : items_) {
            if (item->getRecommendation() > 0) list.push_back(item);
        }
        ClothingMaterial::sortClothingMaterial(list, 1);
        return list;
    }
    for (const auto& item : items_) {
        if (item->getCategoryId() == category) list.push_back(item);
    }
    return list;
}

void ClosetScene::reloadData(int category)
{
    // The grid must be ready before the list is loaded, because the page count and the card
    // positions depend on it.
    grid_ = closet::gridForCategory(category, engine::Director::getInstance()->getVisibleSize());
    // Suits use larger cards in the same panel: at 688 × 409, with 3 columns and 1 row, the gaps
    // become 88 / 4 = 22 and 39 / 2 → 19.
    if (manager_ && manager_->getPageView()) closet::spreadOver(grid_, manager_->getPageView()->getContentSize());
    reloadData(generateSubVectorWithType(category));
}

void ClosetScene::reloadData(const ItemList& list)
{
    // Stored before the manager reloads, because subViewAtPosition reads its items from shown_.
    shown_ = list;
    const int pages = closet::pageCount(shown_.size(), grid_);
    if (manager_) manager_->reloadData(pages);
    if (pageLabel_) pageLabel_->setString(closet::pageLabel(0, pages));
}

// Refreshes the cards after a change of outfit; the list, the grid and the page label are left
// alone.
void ClosetScene::reloadData()
{
    if (manager_) manager_->reloadPagesData();
}

void ClosetScene::PageViewManagerDidChangePage(PageViewManager*, int page, int pageCount)
{
    // Skipped for an empty category, so the label keeps the "1/1" set by reloadData.
    if (pageLabel_ && closet::pageCount(shown_.size(), grid_) > 0) {
        pageLabel_->setString(closet::pageLabel(page, pageCount));
    }
}

engine::Size ClosetScene::contentSizeOfPageView(int)
{
    return manager_ && manager_->getPageView() ? manager_->getPageView()->getContentSize() : engine::Size{};
}

engine::Node* ClosetScene::subViewAtPosition(int page, int row, int column)
{
    PageButtonLayer* card = PageButtonLayer::create(grid_.card);
    if (!card) return nullptr;
    const int index = closet::cardIndex(grid_, page, row, column);
    // The last page may have more slots than items, and those get a blank card that takes no
    // touches. With 9 items on 4 × 2 pages, index 8 is the last real card and 9 to 15 are blank.
    if (index < 0 || index >= static_cast<int>(shown_.size())) {
        card->reset();
        if (PushButton* button = card->getButton()) button->setTouchEnabled(false);
        return card;
    }
    ClothingMaterial* item = shown_[index].get();
    card->setIsMale(!female_);
    card->setLabelTag(item->getMask());
    // Selection is read from the avatar when the card is built, so a change of clothes shows up
    // after reloadData.
    card->setSelected(avatar_ && avatar_->isDressPuton(item));
    card->setImageLayerSize(grid_.icon);
    const std::string icon = item->getIconFile();
    if (!icon.empty() && engine::FileUtils::getInstance()->isFileExist(icon)) {
        card->setImage(icon);
    } else {
        // Without a picture on the device the card gets the item's address instead, with the item
        // ID as its key.
        card->setImageURL(item->getIconUrl(), std::to_string(item->getId()));
    }
    card->setDesc(item->getDescription());
    if (PushButton* button = card->getButton()) {
        button->setTag(index);
        // Captures a position in shown_, not an item, so cards must be rebuilt when shown_ is
        // replaced; itemButtonClicked checks the range again.
        onEnded(button, [this, index] { itemButtonClicked(index); });
    }
    return card;
}

void ClosetScene::itemButtonClicked(int index)
{
    if (index < 0 || index >= static_cast<int>(shown_.size())) return;
    // Keeps the item alive through this call even if shown_ is replaced meanwhile.
    engine::RefPtr<ClothingMaterial> item = shown_[index];
    // Checked before anything else, so an item that needs a newer app is neither worn nor
    // downloaded.
    if (!item->isAppVersionOK()) {
        showUpdateDialog();
        return;
    }
    if (!hasAtlas(item.get())) return;
    // This warns without stopping: the item is still worn or downloaded. As defaults are not
    // listed, it concerns IDs 10001 to 99999.
    if (item->getId() <= kLastFaultyId) Toast::displayToast(kFaultyItemText, this, 1);
    if (item->hasDownLoaded()) {
        wear(item.get());
    } else {
        downloadPackage(item->getPackageUrl(), std::to_string(item->getId()));
    }
    // Covers what changed at once. Suits and downloads that finish later reload the cards again
    // themselves.
    reloadData();
}

void ClosetScene::wear(ClothingMaterial* item)
{
    if (!avatar_) return;
    // Tested first because a suit is several members and does not toggle: tapping it again runs
    // processSuit again, while tapping a worn single item takes it off.
    if (ClothSuit::isClothSuit(item)) {
        processSuit(item);
    } else if (avatar_->isDressPuton(item)) {
        avatar_->unTryDress(item, true);
    } else {
        putOn(item);
    }
}

// Uses avatar_ without a check, so callers must have tested it.
void ClosetScene::putOn(ClothingMaterial* item)
{
    playShine();
    avatar_->tryDress(item, true);
}

void ClosetScene::playShine()
{
    if (shine_) {
        shine_->setVisible(true);
        shine_->getAnimation()->play(kShineMovement);
    }
    // Played even when the animation could not be loaded, so the player still gets a response.
    AudioEngine::getInstance()->playEffect("shine_star.mp3");
}

void ClosetScene::showUpdateDialog()
{
    DialogLayer* dialog = DialogLayer::createDialog(true, true);
    if (!dialog) return;
    dialog->setContentText(kUpdateText);
    dialog->setDoneButtonText("欣然前往");
    dialog->setCancelButtonText("安于现状");
    dialog->operateButtonListener([dialog] {
        screenHooks().openUpdatePage();
        dialog->dismiss();
    });
    dialog->closeButtonListener([dialog] { dialog->dismiss(); });
    addChild(dialog, kOverlayZOrder);
}

void ClosetScene::showIndicator()
{
    // Created on first use and then reused; as a child of the layer it needs no separate cleanup.
    if (!indicator_) {
        indicator_ = IndicatorLayer::create();
        if (!indicator_) return;
        indicator_->setHidenWhenStop(true);
        indicator_->setTouchEnabled(true); // nothing else is tapped while the closet waits
        addChild(indicator_, kOverlayZOrder);
    }
    indicator_->setVisible(true);
    indicator_->startAnimating();
}

void ClosetScene::hideIndicator()
{
    if (!indicator_) return;
    indicator_->stopAnimating();
    indicator_->setVisible(false);
}

void ClosetScene::later(std::function<void()> work)
{
    // The reference keeps the layer alive until the work has run, so callers may capture a plain
    // this in what they pass.
    engine::RefPtr<ClosetScene> self = this;
    engine::runOnMainThread([self, work = std::move(work)] {
        // Once the closet is no longer the running scene the result is dropped, so no toast,
        // outfit change or panel appears on a screen the player has left.
        if (!self->isRunning()) return;
        work();
    });
}

void ClosetScene::processSuit(ClothingMaterial* suit)
{
    // Shown before the members are requested, so an answer that comes back during the call still
    // finds the indicator to hide.
    showIndicator();
    // Both callbacks hold the layer and the suit, since members may have to be downloaded and the
    // answer can come long after this method returns.
    engine::RefPtr<ClosetScene> self = this;
    engine::RefPtr<ClothingMaterial> held = suit;
    suit_->getMaterials(
        suit,
        [self, held](const ClothSuit::MemberList& members) {
            if (!self->avatar_) return;
            CharacterModel::MaterialList list(members.begin(), members.end());
            self->avatar_->trySuit(list);
            self->reloadData();
            self->hideIndicator();
            self->playShine();
        },
        [self, held](int memberId) {
            self->hideIndicator();
            // Separates two failures: a member in the catalogue did not download and gets the
            // download text, while an unknown one gets the faulty-item text.
            const bool known = ResTable::getInstance()->getClothItemById(memberId) != nullptr;
            engine::log("ClosetScene: suit %d cannot be worn, member %d %s", held->getId(), memberId,
                        known ? "did not download" : "is not in the catalogue");
            Toast::displayToast(known ? kDownloadFailedText : kFaultyItemText, self.get(), 1);
        });
}

void ClosetScene::removeDownloadListener()
{
    if (!downloadListener_) return;
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(downloadListener_.get());
    // Clearing the pointer makes a second call harmless.
    downloadListener_.reset();
}

void ClosetScene::downloadPackage(const std::string& address, const std::string& idText)
{
    // One download is followed at a time: starting another drops the listener of the previous one,
    // whose item is then not put on automatically.
    removeDownloadListener();
    DownloadInfo info{address, idText, {}, {}};
    // The returned name is also the event on which the result arrives. An empty one means nothing
    // was started, so the method leaves before showing an indicator that no event would hide.
    const std::string name = FileDownload::getInstance()->downloadResFile(info);
    if (name.empty()) {
        engine::log("ClosetScene: item %s has no package address", idText.c_str());
        Toast::displayToast(kDownloadFailedText, this, 1);
        return;
    }
    showIndicator();
    downloadListener_ = engine::EventListenerCustom::create(name, [this](engine::EventCustom* event) {
        const auto* result = static_cast<const DownloadInfo*>(event->getUserData());
        // Status and tag are copied out now, because the deferred work runs later and must not
        // depend on the event's data still existing.
        const std::string status = result ? result->status : std::string();
        const std::string tag = result ? result->tag : std::string();
        later([this, status, tag] {
            hideIndicator();
            // Done in the deferred work and not in the event callback, where dropping the listener
            // could destroy the function still running.
            removeDownloadListener();
            if (status != STATUS_SUCCESS) {
                Toast::displayToast(kDownloadFailedText, this, 1);
                return;
            }
            if (tag.empty()) return;
            // The tag is the item ID given as text when the download began, so "20001" is looked
            // up as 20001. The catalogue is asked again because it may have changed in the
            // meantime.
            ClothingMaterial* item = ResTable::getInstance()->getClothItemById(std::atoi(tag.c_str()));
            if (!item) {
                engine::log("ClosetScene: downloaded item %s is no longer in the catalogue", tag.c_str());
                Toast::displayToast(kFaultyItemText, this, 1);
                return;
            }
            if (!avatar_) return;
            // Puts the item on without the toggle in wear, so a finished download never takes
            // clothing off.
            if (ClothSuit::isClothSuit(item)) processSuit(item);
            else putOn(item);
            reloadData();
        });
    });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(downloadListener_.get(), 1);
}

void ClosetScene::saveButtonClicked()
{
    // saving_ stays true until the server's answer is handled, so a second tap cannot send the
    // outfit twice.
    if (!avatar_ || saving_) return;
    if (!avatar_->isClothChanged()) {
        Toast::displayToast(kUnchangedText, this, 0);
        return;
    }
    if (CharacterManager::getInstance()->getVisitorMode()) saveOnDevice();
    else saveOnServer();
}

void ClosetScene::saveOnDevice()
{
    std::string text;
    for (const auto& worn : avatar_->getAllTry()) {
        // Writes IDs above the default limit, each followed by a comma: 10000, 20001 and 20015
        // become "20001,20015,". An outfit of defaults alone gives an empty text.
        if (worn.itemId > kLastDefaultId) text += std::to_string(worn.itemId) + ",";
    }
    if (!engine::UserDefault::getInstance()->setStringForKey(role_store_key, text)) {
        engine::log("ClosetScene: the visitor outfit could not be written");
        Toast::displayToast(kSaveFailedText, this, 1);
        return;
    }
    // Runs only after the write succeeded. On failure the outfit still counts as changed, so the
    // player can save again and is asked before leaving.
    avatar_->saveAllTry();
    Toast::displayToast(kSavedText, this, 0);
}

void ClosetScene::saveOnServer()
{
    CharacterManager* manager = CharacterManager::getInstance();
    // Starts from the full own record and replaces just the outfit, so the other fields go back to
    // the server as they are stored here.
    KessaHouse::Protocol_RoleInfo record = manager->getRoleInfo(manager->getOwnUserId());
    record.finery = avatar_->getAllTry();
    removeRoleListener();
    roleListener_ = engine::EventListenerCustom::create(EVENT_ROLE_UPDATE, [this](engine::EventCustom* event) {
        if (!saving_) return;
        // The info lives only during the dispatch, so result and code are copied before the work
        // is deferred. Missing info is treated as a failure with -1.
        const auto* info = static_cast<const ResponseInfo*>(event->getUserData());
        const int result = info ? info->result : -1;
        const int code = info ? info->errorCode : 0;
        later([this, result, code] { onRoleUpdated(result, code); });
    });
    // Registered before the request is sent, so an early answer is not missed.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(roleListener_.get(), 1);
    // Must be true before updateRole is called, because both the listener and onRoleUpdated ignore
    // answers while no save is waiting.
    saving_ = true;
    // Kept so that a successful answer stores the outfit that was sent, not whatever the avatar
    // wears by then.
    sentFinery_ = record.finery;
    showIndicator();
    if (!SocketProxy::getInstance()->updateRole(record, kOutfitUpdate)) {
        engine::log("ClosetScene: the outfit could not be sent");
        // A request that could not be sent takes the same path as a refused one, which clears
        // saving_, the listener and the indicator.
        onRoleUpdated(-1, 0);
    }
}

void ClosetScene::removeRoleListener()
{
    if (!roleListener_) return;
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(roleListener_.get());
    roleListener_.reset();
}

void ClosetScene::onRoleUpdated(int result, int code)
{
    // Role updates of other screens answer on the same event: only our waiting save counts.
    if (!saving_) return;
    // Cleared before anything else, so a second answer already queued is ignored and a failed save
    // can be tried again.
    saving_ = false;
    removeRoleListener();
    hideIndicator();
    if (result != 0) {
        Toast::displayNexoNetworkError(code, this, kSaveFailedText);
        return;
    }
    // The tried outfit becomes the saved one here, after the server has accepted it; a failure
    // returns earlier and leaves it marked as changed.
    avatar_->saveAllTry();
    // The own record follows the saved outfit, so a later save of the face sends this outfit.
    CharacterManager* manager = CharacterManager::getInstance();
    // Read again instead of reusing the sent record, so changes made to other fields while waiting
    // are kept.
    KessaHouse::Protocol_RoleInfo own = manager->getRoleInfo(manager->getOwnUserId());
    own.finery = sentFinery_;
    manager->addRoleInfo(own);
    // The share panel comes from a hook that may return none; the save is already complete by
    // then.
    if (engine::Node* panel = screenHooks().createRoleSharePanel(avatar_)) addChild(panel, kOverlayZOrder);
}

void ClosetScene::returnButtonClicked()
{
    // Leaves without asking when there is nothing to lose: no avatar, or an outfit equal to the
    // saved one.
    if (!avatar_ || !avatar_->isClothChanged()) {
        engine::Director::getInstance()->popScene();
        return;
    }
    DialogLayer* dialog = DialogLayer::createDialog(true, true);
    if (!dialog) return;
    dialog->setContentText(kLeaveText);
    dialog->setCancelButtonText("取消");
    dialog->setDoneButtonText("确定");
    dialog->closeButtonListener([dialog] { dialog->dismiss(); });
    dialog->operateButtonListener([dialog] {
        // Closed before the scene is popped, while the closet that holds the dialog is still in
        // place.
        dialog->dismiss();
        engine::Director::getInstance()->popScene();
    });
    addChild(dialog, kOverlayZOrder);
}
