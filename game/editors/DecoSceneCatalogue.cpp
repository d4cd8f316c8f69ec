// The decoration editor's catalogue: category bar and tabs, entries, the card grid, card taps
// and package downloads.
#include "game/editors/DecoScene.h"

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/DialogLayer.h"
#include "game/app/EventNames.h"
#include "game/app/PushButton.h"
#include "game/app/SettingsKeys.h"
#include "game/app/Toast.h"
#include "game/app/UserAccount.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/FileDownload.h"
#include "game/editors/DecoSuitScene.h"
#include "game/editors/browser/CateButton.h"
#include "game/editors/browser/PageButtonLayer.h"
#include "game/editors/browser/PageLayer.h"
#include "game/editors/browser/PageViewManager.h"
#include "game/room/DecorationItem.h"
#include "game/room/DecorationSuit.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kReturnNormal = "userinterface/deco/zhuangxiu_meuubar_back_a.png";
constexpr const char* kReturnPressed = "userinterface/deco/zhuangxiu_meuubar_back_b.png";
constexpr const char* kSubRowBar = "userinterface/closet/myclothe_menubar_2.png";
constexpr const char* kTopRowBar = "userinterface/closet/myclothe_menubar.png";
constexpr const char* kTabChosen = "userinterface/deco/market_menubar_chosen.png";
constexpr const char* kDivider = "userinterface/deco/zhuangxiu_menubar_divideline.png";
// Tabs are anchored at their left edge, so these are distances between edges: a tab ending at 100
// has its divider centred at 116 and the next tab starting at 131.
constexpr float kFirstTabX = 13;
constexpr float kDividerOffset = 16;
constexpr float kTabStep = 31;
constexpr float kTopRowMargin = 12;
constexpr float kReturnGap = 12;
// Taken off the page height before the row gaps are worked out, so the card rows leave this much
// room over.
constexpr float kPageLabelRoom = 30;

bool hasSubCategories(const DecoScene::CategoryList& categories, int id)
{
    for (const CategoryItem& c : categories)
        if (c.getParentId() == id) return true;
    return false;
}

// Returns the first direct child in list order, or null when the category has none. The pointer
// points into the list passed in, so it must not be kept once that list changes.
const CategoryItem* firstSubCategory(const DecoScene::CategoryList& categories, int id)
{
    for (const CategoryItem& c : categories)
        if (c.getParentId() == id) return &c;
    return nullptr;
}

// Stores the margin as a layout parameter. In layoutMenuView the bar's doLayout() follows this
// call, so that the row has its new place before its width is set.
void setAligned(engine::ui::Widget* widget, float leftMargin)
{
    if (!widget) return;
    widget->setLayoutParameter(engine::ui::LayoutParameter(engine::ui::Align::CenterLeft, {leftMargin, 0, 0, 0}));
}

} // namespace

// A stored page address wins, and an empty one counts as not set. Otherwise the address is the
// stored host, or the default host, followed by the default path.
std::string appUpdatePageUrl()
{
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    const std::string page = settings->getStringForKey(kAppUpdatePage);
    if (!page.empty()) return page;
    return settings->getStringForKey(kWebHost, kDefaultWebHost) + kDefaultAppUpdatePath;
}

// Rebuilds the tab row for one parent: 0 gives the top row, any other id gives that category's
// children with the return button in front. Every old tab is removed, so tab pointers held by a
// caller are dead afterwards. No tab is marked as chosen here; callers follow up with
// updateMenuView.
void DecoScene::layoutMenuView(int parentId)
{
    if (!categoryRow_) return;
    categoryRow_->getInnerContainer()->removeAllChildren();
    const float centreY = std::trunc(categoryRow_->getContentSize().height / 2);
    auto* bar = dynamic_cast<engine::ui::Layout*>(categoryBar_);
    int level = 1;
    if (parentId != 0) {
        // Created the first time a sub-row is shown and then kept. The top row just hides it, so
        // its listener is attached once.
        if (!returnButton_ && bar) {
            returnButton_ = PushButton::create(kReturnNormal, kReturnPressed);
            if (returnButton_) {
                returnButton_->setTouchEnabled(true);
                setAligned(returnButton_, 0);
                returnButton_->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
                    categoryReturnButtonClicked(sender, type);
                });
                bar->addChild(returnButton_);
            }
        }
        if (bar) bar->setBackGroundImage(kSubRowBar);
        float margin = 0;
        if (returnButton_) {
            returnButton_->setVisible(true);
            // The row starts behind the button and loses the same width further down, so its right
            // end stays at the bar's edge: a button 60 wide gives a margin of 72.
            margin = std::trunc(returnButton_->getContentSize().width + kReturnGap);
        }
        setAligned(categoryRow_, margin);
        if (bar) {
            bar->doLayout();
            categoryRow_->setContentSize({bar->getContentSize().width - margin, categoryRow_->getContentSize().height});
        }
        level = 2;
    } else {
        if (bar) bar->setBackGroundImage(kTopRowBar);
        setAligned(categoryRow_, kTopRowMargin);
        if (bar) {
            bar->doLayout();
            // The margin counts twice here because the top row is inset on both sides, whereas a
            // sub-row is inset on the left alone.
            categoryRow_->setContentSize(
                {bar->getContentSize().width - 2 * kTopRowMargin, categoryRow_->getContentSize().height});
        }
        if (returnButton_) returnButton_->setVisible(false);
    }
    // x is the left edge of the next tab. With a first tab 50 wide, it goes from 13 to 13 + 50 +
    // 31 = 94.
    float x = kFirstTabX;
    for (const CategoryItem& category : categories_) {
        if (category.getParentId() != parentId) continue;
        CateButton* tab = CateButton::create();
        if (!tab) continue;
        tab->setAnchorPoint({0, 0.5f});
        tab->setPosition(x, centreY);
        tab->setCategoryText(category.getDescription());
        // The tag carries the category id. Tap handling, highlighting and categoryTab all identify
        // a tab by it.
        tab->setTag(category.getId());
        // Tells categoryButtonClicked whether a tap may open a sub-row (level 1) or should go
        // straight to the items (level 2).
        tab->level = level;
        tab->setSelectedBgImg(kTabChosen);
        tab->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
            categoryButtonClicked(sender, type);
        });
        categoryRow_->getInnerContainer()->addChild(tab);
        const float width = tab->getContentSize().width;
        // The divider sits inside the normal step between two tabs, so it does not change x.
        if (category.getId() == 10 || category.getId() == 11) {
            if (engine::Sprite* divider = engine::Sprite::create(kDivider)) {
                divider->setAnchorPoint({0.5f, 0.5f});
                divider->setPosition(x + width + kDividerOffset, centreY);
                categoryRow_->getInnerContainer()->addChild(divider);
            }
        }
        x = std::trunc(x + width + kTabStep);
    }
    // x already includes the step after the last tab, so the scrollable width ends with that much
    // free space.
    categoryRow_->setInnerContainerSize({x, categoryRow_->getContentSize().height});
}

// Marks the tab with this id and unmarks the others. Dividers share the container and are skipped
// by the cast. An id that is not in the current row leaves every tab unmarked.
void DecoScene::updateMenuView(int categoryId)
{
    if (!categoryRow_) return;
    for (engine::Node* child : categoryRow_->getInnerContainer()->getChildren()) {
        if (auto* tab = dynamic_cast<CateButton*>(child)) tab->setSelected(tab->getTag() == categoryId);
    }
}

// Picks a starting category, lays out its row and returns the choice. If the first top category
// has children, its sub-row is opened and the first child is chosen. The caller still has to store
// the category and load its items. Without a top category the row is left alone and the result has
// id -1.
CategoryItem DecoScene::updateMenuView()
{
    // The list is sorted by priority over both levels, so the first entry may be a
    // sub-category: the top row starts at the first category without a parent.
    const CategoryItem* first = nullptr;
    for (const CategoryItem& c : categories_) {
        if (c.getParentId() == 0) {
            first = &c;
            break;
        }
    }
    if (!first) {
        CategoryItem none;
        none.setId(-1);
        return none;
    }
    const CategoryItem top = *first;
    if (const CategoryItem* sub = firstSubCategory(categories_, top.getId())) {
        const CategoryItem chosen = *sub;
        layoutMenuView(top.getId());
        updateMenuView(chosen.getId());
        return chosen;
    }
    layoutMenuView(0);
    updateMenuView(top.getId());
    return top;
}

// Searches just the row on show, so a sub-category is found while its own row is open and gives
// null otherwise. The result is valid until the next layoutMenuView.
engine::ui::Widget* DecoScene::categoryTab(int categoryId) const
{
    if (!categoryRow_) return nullptr;
    for (engine::Node* child : categoryRow_->getInnerContainer()->getChildren()) {
        if (auto* tab = dynamic_cast<CateButton*>(child); tab && tab->getTag() == categoryId) return tab;
    }
    return nullptr;
}

// A top tab with children opens their row and selects the first child; any other tab loads its own
// items. Both ways store the category with the character manager, move the highlight and refill
// the grid.
void DecoScene::categoryButtonClicked(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    auto* tab = dynamic_cast<CateButton*>(sender);
    if (!tab) return;
    // Both values are read before the row can be rebuilt, because the rebuild removes the sender
    // itself.
    const int id = tab->getTag();
    const int level = tab->level;
    CharacterManager* characters = CharacterManager::getInstance();
    if (level == 1 && hasSubCategories(categories_, id)) {
        const CategoryItem sub = *firstSubCategory(categories_, id);
        layoutMenuView(id); // the tab that was tapped is gone after this
        characters->setDecorationEditorCategory(sub.getId());
        updateMenuView(sub.getId());
        reloadData(decoItemsWithCategory(sub));
        return;
    }
    characters->setDecorationEditorCategory(id);
    updateMenuView(id);
    reloadData(decoItemsWithCategory(ResTable::getInstance()->getCategoryItemById(id)));
}

// Leaves the sub-row and then lets updateMenuView() choose the category, so the stored category
// and the grid follow whatever it picked.
void DecoScene::categoryReturnButtonClicked(engine::Ref*, engine::ui::Widget::TouchEventType type)
{
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    layoutMenuView(0);
    const CategoryItem first = updateMenuView();
    CharacterManager::getInstance()->setDecorationEditorCategory(first.getId());
    reloadData(decoItemsWithCategory(first));
}

// The recommended category is not matched by membership: it gathers every decoration with a
// recommendation above zero and sorts them. The other categories keep the order of decorations_.
DecoScene::MaterialList DecoScene::decoItemsWithCategory(int categoryId) const
{
    MaterialList list;
    if (categoryId == kRecommendedCategory) {
        for (const auto& material : decorations_)
            if (material->getRecommendation() > 0) list.push_back(material);
        if (list.size() >= 2) MaterialBase::sortMaterials(list, 1);
        return list;
    }
    for (const auto& material : decorations_)
        if (material->getCategory().IsBelongToCategory(categoryId)) list.push_back(material);
    return list;
}

DecoScene::MaterialList DecoScene::decoItemsWithCategory(const CategoryItem& category) const
{
    return decoItemsWithCategory(category.getId());
}

// The first entry decides the card format for the whole list, and an empty list gets the normal
// format. The order matters: the gaps depend on the card size, and the pages are built from cards_
// and the grid size.
void DecoScene::reloadData(const MaterialList& list)
{
    const bool suitMode = !list.empty() && list.front()->isSuit();
    reloadUIConstants(suitMode);
    calculateCenterSepSize();
    cards_ = list;
    reloadData();
}

// Suits get large cards, 2 x 1 = 2 to a page; single decorations get 4 x 2 = 8. Page counts, card
// indexes and gaps all derive from these values, so a change here needs a full reload.
void DecoScene::reloadUIConstants(bool suitMode)
{
    if (suitMode) {
        cardSize_ = {300, 350};
        columns_ = 2;
        rows_ = 1;
    } else {
        cardSize_ = {142, 164};
        columns_ = 4;
        rows_ = 2;
    }
}

// Spreads the free space evenly over the gaps, including those at the edges, hence one more gap
// than cards. On a 600 x 400 page with normal cards: (600 - 568) / 5 = 6.4, floored to 6, and (400
// - 328 - 30) / 3 = 14.
void DecoScene::calculateCenterSepSize()
{
    const engine::Size page = contentSizeOfPageView(0);
    columnGap_ = std::floor((page.width - columns_ * cardSize_.width) / (columns_ + 1));
    rowGap_ = std::floor((page.height - rows_ * cardSize_.height - kPageLabelRoom) / (rows_ + 1));
}

void DecoScene::reloadData()
{
    // Divided as doubles so that a partly filled page counts: 9 cards at 8 to a page give 2, where
    // integer division would give 1. No cards give 0 pages, which the label shows as "1/1".
    const int pages = int(std::ceil(double(cards_.size()) / double(rows_ * columns_)));
    if (pageManager_) pageManager_->reloadData(pages);
    if (pageLabel_) pageLabel_->setString(pages == 0 ? "1/1" : "1/" + std::to_string(pages));
}

// The page number counts from zero, the label from one.
void DecoScene::PageViewManagerDidChangePage(PageViewManager*, int page, int pageCount)
{
    if (pageLabel_) pageLabel_->setString(std::to_string(page + 1) + "/" + std::to_string(pageCount));
}

engine::Size DecoScene::contentSizeOfPageView(int)
{
    return pageView_ ? pageView_->getContentSize() : engine::Size{};
}

// Builds the card for one slot, counting row by row across the pages. With the normal grid, page
// 1, row 1, column 2 is 4 * (1 + 1 * 2) + 2 = 14. Slots behind the last card get a reset card, so
// the last page may be partly filled.
engine::Node* DecoScene::subViewAtPosition(int page, int row, int column)
{
    PageButtonLayer* card = PageButtonLayer::create(cardSize_);
    if (!card) return nullptr;
    const int index = columns_ * (row + page * rows_) + column;
    if (index >= 0 && index < int(cards_.size())) {
        MaterialBase* material = cards_[index].get();
        card->setDesc(material->getDescription());
        card->setLabelTag(material->getMask());
        const std::string icon = material->getIconFile();
        // An icon file on the device is preferred. Without one the card is given the icon's
        // address together with the material id.
        if (!icon.empty() && engine::FileUtils::getInstance()->isFileExist(icon)) {
            card->setImage(icon);
        } else {
            card->setImageURL(material->getIconUrl(), std::to_string(material->getId()));
        }
    } else {
        card->reset();
    }
    if (PushButton* button = card->getButton()) {
        button->setRingBell("ui24_buy.mp3");
        // The tag is an index into cards_, not a material id, so it has meaning only for the list
        // the page was built from.
        button->setTag(index);
        button->addTouchEventListener([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
            menuButtonClicked(sender, type);
        });
    }
    return card;
}

// The reverse of subViewAtPosition: with 8 cards to a page, index 14 is looked for on page 14 / 8
// = 1. Just three page nodes are searched, so a card whose page is in none of them gives null.
engine::ui::Widget* DecoScene::cardButton(int index) const
{
    if (!pageManager_ || !pageView_) return nullptr;
    const int perPage = rows_ * columns_;
    if (perPage <= 0 || index < 0) return nullptr;
    const int onPage = index / perPage;
    for (int node = 0; node < 3; ++node) {
        PageLayer* layer = pageManager_->getPageNode(node);
        if (!layer || layer->getLayerIdx() != onPage) continue;
        for (engine::Node* child : layer->getChildren()) {
            auto* card = dynamic_cast<PageButtonLayer*>(child);
            if (card && card->getButton() && card->getButton()->getTag() == index) return card->getButton();
        }
    }
    return nullptr;
}

// A tap takes one of three ways: an entry that needs a newer app offers the update, a downloaded
// one opens at once, and the rest start a download that opens the entry when it completes.
void DecoScene::menuButtonClicked(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    auto* button = dynamic_cast<engine::Node*>(sender);
    if (!button) return;
    const int index = button->getTag();
    // Buttons in empty slots carry a tag past the end of cards_, and their taps stop here.
    if (index < 0 || index >= int(cards_.size())) return;
    // A decoration left on a blocked place must be back and recorded before anything else
    // happens: an addition replaces the selection, a suit preview rebuilds the room.
    finishSelection();
    currentMaterial_ = cards_[index];
    MaterialBase* material = currentMaterial_.get();
    if (!material->isAppVersionOK()) {
        showDialog(
            kTextVersionTooOld, kTextGoUpdate, [] { UserAccount::getInstance()->updateApp(appUpdatePageUrl()); },
            kTextStayOld, nullptr);
        return;
    }
    if (material->hasDownLoaded()) {
        // Holds the material through openMaterial, whatever happens to currentMaterial_ or cards_
        // in the meantime.
        engine::RefPtr<MaterialBase> keep(material);
        openMaterial(material);
        if (pageManager_ && !gone_) pageManager_->reloadPagesData();
        return;
    }
    // The id travels as the download's tag, and packageDownloadCallback turns it back into the
    // material.
    downloadPackage(material->getPackageUrl(), std::to_string(material->getId()));
}

// Shared by taps on downloaded entries and by finished downloads, so both lead to the same result.
void DecoScene::openMaterial(MaterialBase* material)
{
    if (material->isSuit()) {
        pushSuitPreview(material);
    } else {
        addMaterialToRoom(material);
    }
}

void DecoScene::pushSuitPreview(MaterialBase* material)
{
    // The selection is already finished and recorded, so the preview's push (which writes the
    // room back and clears it) finds nothing on an unchecked place.
    auto* suit = dynamic_cast<DecorationSuit*>(material);
    engine::Scene* preview = suit ? DecoSuitScene::createScene(suit, this) : nullptr;
    if (!preview) {
        engine::log("DecoScene: no suit preview for %d", material ? material->getId() : -1);
        return;
    }
    engine::Director::getInstance()->pushScene(preview);
}

// The busy indicator starts before the request and is stopped in one of two places: here if no
// listener could be registered, or in packageDownloadCallback when the answer arrives.
void DecoScene::downloadPackage(const std::string& address, const std::string& idText)
{
    startBusy();
    DownloadInfo info;
    info.url = address;
    info.tag = idText;
    // The name of the event to wait for is the result of starting the download, so the listener
    // cannot be registered any earlier.
    const std::string name = FileDownload::getInstance()->downloadResFile(info);
    if (!registListener(name)) {
        // Nothing will ever answer: the busy indicator would swallow every touch for good.
        stopBusy();
        Toast::displayToast(kTextDownloadFailed, this, 1);
    }
}

// Listens for one download at a time: a new name replaces the previous listener, while an empty
// name returns false and leaves it in place. The callback captures this scene, so the listener
// must be removed before the scene goes away.
bool DecoScene::registListener(const std::string& eventName)
{
    if (eventName.empty()) return false;
    unregistListener();
    downloadListener_ = engine::RefPtr<engine::EventListenerCustom>(engine::EventListenerCustom::create(
        eventName, [this](engine::EventCustom* event) { packageDownloadCallback(event); }));
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(downloadListener_.get(), 1);
    return true;
}

void DecoScene::unregistListener()
{
    if (!downloadListener_) return;
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(downloadListener_.get());
    downloadListener_ = nullptr;
}

// Ends the wait and handles the result on the next frame, outside the event dispatch.
void DecoScene::packageDownloadCallback(engine::EventCustom* event)
{
    stopBusy();
    const auto* data = event ? static_cast<const DownloadInfo*>(event->getUserData()) : nullptr;
    // Status and id are copied into strings because the work on the next frame can no longer rely
    // on the event's data.
    const std::string status = data ? data->status : "";
    const std::string idText = data ? data->tag : "";
    unregistListener(); // `event` and `data` stay valid: the dispatcher holds the listener
    if (status != STATUS_SUCCESS) {
        nextFrame([this] { Toast::displayToast(kTextDownloadFailed, this, 1); });
        return;
    }
    if (idText.empty()) return;
    nextFrame([this, idText] {
        // Looked up again by id, which may find nothing; the download then ends without opening
        // anything.
        MaterialBase* material = ResTable::getInstance()->getDecorationMaterialById(std::atoi(idText.c_str()));
        if (!material) return;
        openMaterial(material);
    });
}
