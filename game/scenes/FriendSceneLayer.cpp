// The friend list panel: its layout, the list request, the rows and the taps on avatars.
#include "game/scenes/FriendSceneLayer.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/label/Label.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/EventNames.h"
#include "game/app/GameFont.h"
#include "game/app/Toast.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/LoadListener.h"
#include "game/scenes/PanelParts.h"
#include "game/scenes/FriendSceneTableCell.h"

#include <cstdio>

namespace {
// Tags by which initPanel finds its widgets in the layout file, so they must match the tags stored
// there. All but the panel itself are searched for within the panel; the close button is the one
// that may be absent.
constexpr int kPanelTag = 10;
constexpr int kHeaderTag = 11;
constexpr int kListTag = 12;
constexpr int kEmptyTag = 13;
constexpr int kCloseTag = 14;
} // namespace

FriendSceneLayer* FriendSceneLayer::create()
{
    auto* layer = new FriendSceneLayer();
    if (!layer->initPanel()) {
        // A failed layer has not been autoreleased yet, so it is deleted directly here; from
        // autorelease on, the layer lives by its reference count and the caller has to add it to a
        // parent or retain it.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

FriendSceneLayer::~FriendSceneLayer()
{
    // The table points back at this layer without owning it, so both links are cut in case the
    // table outlives the layer. It is null when initPanel gave up before creating it and create
    // deletes the half-built layer.
    if (table_) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
}

bool FriendSceneLayer::initPanel()
{
    if (!init()) return false;
    engine::ui::Widget* root = addPanelLayout(this, "FriendSceneLayer", kLayoutFile);
    if (!root) return false;
    engine::ui::Widget* panel = root->seekWidgetByTag(kPanelTag);
    engine::ui::Widget* header = panel ? panel->seekWidgetByTag(kHeaderTag) : nullptr;
    engine::ui::Widget* list = panel ? panel->seekWidgetByTag(kListTag) : nullptr;
    engine::ui::Widget* empty = panel ? panel->seekWidgetByTag(kEmptyTag) : nullptr;
    // A missing panel leaves all three pointers null, so this test covers it too, and panel can be
    // used without a check further down.
    if (!header || !list || !empty) {
        engine::log("FriendSceneLayer: %s lacks its header, list or empty area", kLayoutFile);
        return false;
    }

    emptyView_ = empty;
    addEmptyText(empty, kEmptyText);

    countLabel_ = engine::Label::createWithTTF(" ", kGameFontFile, 24);
    countLabel_->setTextColor({164, 121, 77, 255});
    countLabel_->setAnchorPoint({0.5f, 0.5f});
    countLabel_->setPosition(header->getContentSize().width * 0.5f, header->getContentSize().height * 0.5f);
    header->addChild(countLabel_);

    table_ = addVerticalTable(this, list);
    // Brings taps on rows to tableCellTouched.
    table_->setDelegate(this);

    if (auto* close = dynamic_cast<engine::ui::Button*>(panel->seekWidgetByTag(kCloseTag)))
        close->addClickEventListener([this](engine::Ref*) { dismissLayer(); });

    spinner_ = addPanelSpinner(this);
    return true;
}

void FriendSceneLayer::onEnter()
{
    Layout::onEnter();
    // Friends already held by the manager are shown at once, so the panel has content while the
    // request for a fresh list is under way.
    emptyView_->setVisible(false);
    friends_ = FriendManager::getInstance()->getFriends();
    if (friends_.empty())
        spinner_->startAnimating();
    else
        reloadData();
    requestFriendList();
}

void FriendSceneLayer::onExit()
{
    engine::HttpClient::getInstance()->clearPendingQueue();
    // The listener's callback captures this layer, so it has to go before the layer can be
    // destroyed; onEnter adds it again through requestFriendList.
    stopListeningForLoad(loadListener_);
    Layout::onExit();
}

void FriendSceneLayer::requestFriendList()
{
    // Listening starts before the request goes out, so that the answer cannot arrive unheard.
    listenForLoad(loadListener_, EVENT_FRIEND_LOAD, [this](bool success) { onFriendListLoaded(success); });
    emptyView_->setVisible(false);
    spinner_->startAnimating();
    // When the call returns false, the load is handled as failed right away, which also stops the
    // spinner started just above.
    if (!SocketProxy::getInstance()->loadFriendList(CharacterManager::getInstance()->getOwnUserId()))
        onFriendListLoaded(false);
}

// Ends every request, whether by the load event or by a refused call. A failure leaves friends_
// and the rows as they were and shows the empty view only when there is nothing else to show. A
// success takes the manager's list anew.
void FriendSceneLayer::onFriendListLoaded(bool success)
{
    spinner_->stopAnimating();
    engine::log("FriendSceneLayer: friend list %s", success ? "loaded" : "not loaded");
    if (!success) {
        if (friends_.empty()) emptyView_->setVisible(true);
        Toast::displayToast(kFailureText, engine::Director::getInstance()->getRunningScene(), 1);
        return;
    }
    friends_ = FriendManager::getInstance()->getFriends();
    if (friends_.empty()) {
        if (!emptyHiddenForGood_) emptyView_->setVisible(true);
        return;
    }
    emptyHiddenForGood_ = true;
    emptyView_->setVisible(false);
    reloadData();
}

void FriendSceneLayer::reloadData()
{
    char text[64];
    // In UTF-8 the fixed text takes 15 bytes and a 64-bit count at most 20 digits, so the buffer
    // has room to spare.
    std::snprintf(text, sizeof text, "共有%zu位好友", friends_.size());
    countLabel_->setString(text);
    table_->reloadData();
}

engine::Size FriendSceneLayer::cellSizeForTable(engine::ui::TableView*) { return FriendSceneTableCell::cellSize(); }

// For 9 friends (9 + 3) / 4 gives 3 rows, the last with one friend; no friends give no rows. The 4
// in rowCount has to stay equal to kColumns, by which rows and columns are turned into indexes
// below.
ssize_t FriendSceneLayer::numberOfCellsInTableView(engine::ui::TableView*) { return rowCount(friends_.size()); }

// Rows are recycled, so each of the four columns is set on every call, used or not; otherwise a
// friend from the row's earlier place would remain.
engine::ui::TableViewCell* FriendSceneLayer::tableCellAtIndex(engine::ui::TableView* table, ssize_t idx)
{
    auto* cell = dynamic_cast<FriendSceneTableCell*>(table->dequeueCell());
    if (!cell) cell = FriendSceneTableCell::create();
    for (int column = 0; column < FriendSceneTableCell::kColumns; ++column) {
        // Row 2, column 1 is 2 * 4 + 1 = 9, the tenth friend.
        const size_t index = static_cast<size_t>(idx) * FriendSceneTableCell::kColumns + column;
        if (index < friends_.size()) {
            const Friend* user = friends_[index].get();
            cell->setName(user->getName(), column);
            // The placeholder goes in first: it replaces the picture of a recycled row and stays
            // when the friend has no avatar address, which setImageUrl ignores.
            cell->setImage(FriendSceneTableCell::kPlaceholder, column);
            cell->setImageUrl(user->getAvatar(), column);
            cell->setColumnVisible(true, column);
        } else {
            cell->setName(" ", column);
            cell->setColumnVisible(false, column);
        }
    }
    return cell;
}

void FriendSceneLayer::tableCellTouched(engine::ui::TableView* table, engine::ui::TableViewCell* cell)
{
    auto* row = dynamic_cast<FriendSceneTableCell*>(cell);
    if (!row) return;
    // Gives -1 for a touch beside the pictures, including one on a name, and the tap is then
    // dropped.
    const int column = row->getTouchedColumn(table->getTouchEndPosition());
    if (column >= 0) onFriendCellClicked(row, column);
}

void FriendSceneLayer::onFriendCellClicked(FriendSceneTableCell* cell, int column)
{
    if (!cell || column < 0 || column >= FriendSceneTableCell::kColumns) return;
    const size_t index = static_cast<size_t>(cell->getIdx()) * FriendSceneTableCell::kColumns + column;
    // A negative row would have wrapped to a huge unsigned index above, so the row is tested as
    // well before friends_ is read. The index test also rejects the hidden columns of a
    // part-filled last row.
    if (cell->getIdx() < 0 || index >= friends_.size()) return;
    engine::RefPtr<Friend> user = friends_[index];
    // Without a positive uid or a delegate the tap does nothing and the panel stays open.
    if (user->getUid() <= 0 || !delegate_) return;
    // The delegate may take the panel off its parent; this reference keeps the layer alive until
    // dismissLayer has run.
    engine::RefPtr<FriendSceneLayer> keep(this);
    delegate_->onClickedAtFriend(cell, column, user.get());
    dismissLayer();
}

void FriendSceneLayer::dismissLayer()
{
    // The close callback or the removal may drop the last other reference to the layer.
    engine::RefPtr<FriendSceneLayer> keep(this);
    if (closeCallback_) closeCallback_();
    removeFromParent();
}
