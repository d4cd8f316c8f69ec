// The guestbook board: its two layouts, the paged loading, the cards and their taps.
#include "game/scenes/NoteScene.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/label/Label.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/EventNames.h"
#include "game/app/GameFont.h"
#include "game/app/ScreenHooks.h"
#include "game/app/TimeFormat.h"
#include "game/app/Toast.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/NoteCell.h"
#include "game/scenes/RoleBoardManager.h"

#include <cstdio>
#include <string>

namespace {

// Builds the board from one of two layouts, loads its notes page by page and shows them as a row
// of cards. reloadData and appendData send the requests, and onBoardLoaded takes the answers,
// copies the items out of RoleBoardManager and refreshes the table. Binding the last card calls
// appendData, so scrolling to the end fetches more. The spinner is also the "request running"
// flag: it must be started before a request goes out, because onBoardLoaded drops an answer that
// arrives while it is stopped.
constexpr int kBackTag = 40;
constexpr int kVisitTag = 41;
constexpr int kTotalTag = 42;
constexpr int kStripTag = 43;
constexpr int kWriteTag = 44;

struct StateTags {
    int emptyPicture, emptyText, emptyLeaf, notes, notesOnly;
};
// The friend's board also hides its pins when empty; the own board has none (-1).
constexpr StateTags kOwnTags{68, 67, 66, 23, -1};
constexpr StateTags kFriendTags{80, 79, 78, 6, 10};

// Toasts hang on the running scene rather than on the panel, so they do not go away with it.
engine::Node* toastParent() { return engine::Director::getInstance()->getRunningScene(); }

} // namespace

NoteScene* NoteScene::create(int kind)
{
    auto* scene = new NoteScene();
    if (!scene->initBoard(kind)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// The table holds plain pointers to this panel as its data source and delegate. board_ is released
// after this body, so the table is still alive here and must forget the panel first. table_ is
// null when initBoard stopped early.
NoteScene::~NoteScene()
{
    if (table_) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
}

bool NoteScene::initBoard(int kind)
{
    if (!init()) return false;
    // Any value other than kFriendBoard gives the own board.
    kind_ = kind == kFriendBoard ? kFriendBoard : kOwnBoard;
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    setContentSize(size);
    setTouchEnabled(true);

    indicator_ = ActivityIndicator::create();
    indicator_->setHidenWhenStop(true);
    indicator_->setPosition(size.width * 0.5f, size.height * 0.5f);
    addChild(indicator_, 5);

    const char* file = kind_ == kOwnBoard ? kOwnLayoutFile : kFriendLayoutFile;
    board_ = engine::ui::LayoutReader::widgetFromFile(file, size);
    if (!board_) {
        engine::log("NoteScene: %s could not be loaded", file);
        return false;
    }
    addChild(board_.get());
    const StateTags& tags = kind_ == kOwnBoard ? kOwnTags : kFriendTags;
    engine::ui::Widget* emptyArea = board_->seekWidgetByTag(tags.emptyText);
    engine::ui::Widget* strip = board_->seekWidgetByTag(kStripTag);
    total_ = dynamic_cast<engine::ui::Text*>(board_->seekWidgetByTag(kTotalTag));
    // These three are used later without a null check, so a layout lacking one of them fails the
    // whole panel. The pictures and buttons are optional and are checked where they are used.
    if (!emptyArea || !strip || !total_) {
        engine::log("NoteScene: %s lacks its empty text place, strip or total", file);
        return false;
    }
    auto* emptyLabel = engine::Label::createWithTTF(kind_ == kOwnBoard ? kOwnEmptyText : kFriendEmptyText,
                                                    kGameFontFile, 34);
    emptyLabel->setTextColor({164, 121, 77, 255});
    emptyLabel->setAnchorPoint({0.5f, 0.5f});
    emptyLabel->setPosition(emptyArea->getContentSize().width * 0.5f, emptyArea->getContentSize().height * 0.5f);
    // As a child of the empty text place, the label is shown and hidden with it by showBoardState.
    emptyArea->addChild(emptyLabel);
    total_->setFontName(kGameFontFile);
    total_->setFontSize(22);

    table_ = engine::ui::TableView::create(this, strip->getContentSize());
    table_->setDirection(engine::ui::ScrollDirection::Horizontal);
    table_->setDelegate(this);
    strip->addChild(table_);

    // A button missing from the layout, or a tag on a widget of another type, is skipped and the
    // board works without it.
    auto wire = [this](int tag, std::function<void()> action) {
        if (auto* button = dynamic_cast<engine::ui::Button*>(board_->seekWidgetByTag(tag)))
            button->addClickEventListener([action](engine::Ref*) { action(); });
    };
    wire(kBackTag, [this] { closeBoard(); });
    wire(kVisitTag, [this] {
        if (randomVisitCallback_) randomVisitCallback_();
    });
    wire(kWriteTag, [this] { openNoteWriting(); });
    return true;
}

void NoteScene::onEnter()
{
    Layout::onEnter();
    reloadData();
}

void NoteScene::onExit()
{
    // Stopping the spinner further down also makes the panel ignore a late answer and lets the
    // next onEnter start a fresh load, which the guard in reloadData would otherwise refuse.
    RoleBoardManager::getInstance()->clearRoleBoard();
    engine::HttpClient::getInstance()->clearPendingQueue();
    // The listener captures this and has a fixed priority, so it is not tied to the panel's life
    // and has to be removed by hand. Clearing the pointer makes the next reloadData register a new
    // one.
    if (boardListener_) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(boardListener_.get());
        boardListener_ = nullptr;
    }
    indicator_->stopAnimating();
    Layout::onExit();
}

// Cards already on screen stay during the load, since items_ is replaced only when an answer
// brings new items.
void NoteScene::reloadData()
{
    if (indicator_->isAnimating()) return;
    indicator_->startAnimating();
    if (!boardListener_) {
        boardListener_ = engine::EventListenerCustom::create(EVENT_LOAD_ROLE_BOARD, [this](engine::EventCustom* event) {
            const auto* info = static_cast<const ResponseInfo*>(event->getUserData());
            onBoardLoaded(info && info->result == 0, info ? info->errorCode : 0);
        });
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(boardListener_.get(), 1);
    }
    // Empties the shared store first, so that the first page does not join pages loaded earlier.
    // The cards shown are unaffected because items_ holds its own references.
    RoleBoardManager::getInstance()->clearRoleBoard();
    // A request that could not be sent brings no event, so the failure is reported here. Otherwise
    // the spinner would keep running and block further loads.
    if (!SocketProxy::getInstance()->loadRoleBoard(FriendManager::getInstance()->getRoomOwnerID(), -1, -1, -1))
        onBoardLoaded(false, 0);
}

void NoteScene::appendData()
{
    if (indicator_->isAnimating()) return;
    indicator_->startAnimating();
    RoleBoardManager* board = RoleBoardManager::getInstance();
    // A negative first cursor means there is no further page. The spinner was started just above,
    // so it has to be stopped again before leaving.
    if (board->getCursorA() < 0) {
        indicator_->stopAnimating();
        return;
    }
    if (!SocketProxy::getInstance()->loadRoleBoard(FriendManager::getInstance()->getRoomOwnerID(), board->getCursorA(),
                                                   board->getCursorB(), board->getThirdValue()))
        onBoardLoaded(false, 0);
}

void NoteScene::onBoardLoaded(bool success, int errorCode)
{
    if (!indicator_->isAnimating()) return; // an answer nobody here asked for
    // Must come before the table is reloaded: if the table asks for the last card during that
    // reload, appendData needs to find the spinner stopped.
    indicator_->stopAnimating();
    engine::log("NoteScene: board page %s", success ? "loaded" : "not loaded");
    RoleBoardManager* board = RoleBoardManager::getInstance();
    if (board->getTotal() > 0) total_->setString("共" + std::to_string(board->getTotal()) + "条留言");
    if (!success) {
        // A failed later page leaves the cards in place; the empty state appears only when there
        // is nothing to show.
        if (items_.empty()) showBoardState(false);
        Toast::displayNexoNetworkError(errorCode, toastParent(), "");
        return;
    }
    showBoardState(board->getRoleBoardSize() > 0);
    const int added = board->hasNewAddItems();
    if (added <= 0) return;
    items_ = board->getBoardItems();
    table_->reloadData();
    // Scrolls to the first card of the new page. With 30 items of which 10 are new, first is 20
    // and the offset is -480 * 20 = -9600. When all items are new the offset is 0. It is set after
    // reloadData, once the table knows the new number of cells.
    const float first = static_cast<float>(items_.size()) - static_cast<float>(added);
    table_->setContentOffset({-kCardWidth * first, 0.0f});
}

void NoteScene::showBoardState(bool withNotes)
{
    const StateTags& tags = kind_ == kOwnBoard ? kOwnTags : kFriendTags;
    for (int tag : {tags.emptyPicture, tags.emptyText, tags.emptyLeaf})
        if (auto* widget = board_->seekWidgetByTag(tag)) widget->setVisible(!withNotes);
    // A tag of -1 stands for a widget this layout does not have, so it is not looked up.
    for (int tag : {tags.notes, tags.notesOnly})
        if (auto* widget = tag >= 0 ? board_->seekWidgetByTag(tag) : nullptr) widget->setVisible(withNotes);
    table_->setVisible(withNotes);
}

bool NoteScene::showsNotes() const { return table_->isVisible(); }

engine::Size NoteScene::cellSizeForTable(engine::ui::TableView*) { return NoteCell::cellSize(); }

ssize_t NoteScene::numberOfCellsInTableView(engine::ui::TableView*) { return static_cast<ssize_t>(items_.size()); }

// Cells are recycled, so each field is set again for the new item; one left out would keep the
// previous note's value. An index outside items_ returns the cell unfilled.
engine::ui::TableViewCell* NoteScene::tableCellAtIndex(engine::ui::TableView* table, ssize_t idx)
{
    auto* cell = dynamic_cast<NoteCell*>(table->dequeueCell());
    if (!cell) cell = NoteCell::create();
    if (!cell || idx < 0 || static_cast<size_t>(idx) >= items_.size()) return cell;
    const RoleBoardItem* item = items_[idx].get();
    cell->setCharacterPhotoBoundSize({180.0f, 288.0f});
    // The name from the friend list wins over the name stored with the note.
    const std::string known = FriendManager::getInstance()->getFriendName(item->uid);
    cell->setUserName(known.empty() ? item->name : known);
    const char* avatar = item->gender != 0 ? kGirlAvatar : kBoyAvatar;
    cell->setCharacterPhotoPlaceHolder(avatar);
    cell->setCharacterPhoto(avatar);
    cell->setDateTime(TimeFormat::getFormatTime(item->time));
    cell->setUserInput(item->text);
    cell->setCharacterPhotoUrl(item->photoUrl, RoleBoardItem::getImageID(item->photoUrl));
    // Binding the last card asks for the next page. Repeated calls are harmless, as appendData
    // returns while a request runs or when no page is left.
    if (static_cast<size_t>(idx) + 1 == items_.size()) appendData();
    return cell;
}

void NoteScene::tableCellTouched(engine::ui::TableView*, engine::ui::TableViewCell* cell)
{
    // A missing cell or an index beyond items_ becomes a null item, which clickedAt answers with a
    // toast.
    const ssize_t idx = cell ? cell->getIdx() : -1;
    clickedAt(idx >= 0 && static_cast<size_t>(idx) < items_.size() ? items_[idx].get() : nullptr);
}

void NoteScene::clickedAt(const RoleBoardItem* item)
{
    if (item && item->uid > 0) {
        if (photoClickCallback_) photoClickCallback_(this, item->uid);
        return;
    }
    // The longest text fits: 15 bytes of UTF-8 for the five leading characters, 3 for "id(", up to
    // 20 for a 64-bit number, then the bracket and the terminator, 40 in all.
    char text[64];
    if (item)
        std::snprintf(text, sizeof text, "访问失败，id(%lld)", static_cast<long long>(item->uid));
    else
        std::snprintf(text, sizeof text, "访问失败，id(null)");
    Toast::displayToast(text, toastParent(), 1);
}

void NoteScene::openNoteWriting()
{
    // Gives up on a running request: its answer will be ignored, and the reloadData made on
    // closing is not blocked by the spinner.
    indicator_->stopAnimating();
    // The callback holds its own reference, so the panel lives at least as long as the writing
    // screen keeps the callback.
    engine::RefPtr<NoteScene> keep(this);
    engine::Node* writing = screenHooks().createNoteWriting([keep] {
        keep->addChild(keep->board_.get());
        keep->reloadData();
    });
    if (!writing) return;
    board_->removeFromParent(); // kept by board_ until the writing screen closes
    addChild(writing, 1000);
}

void NoteScene::closeBoard()
{
    // The callback or the removal may drop the last outside reference, so this one keeps the panel
    // alive until the method ends.
    engine::RefPtr<NoteScene> keep(this);
    if (closeCallback_) closeCallback_();
    removeFromParent();
}
