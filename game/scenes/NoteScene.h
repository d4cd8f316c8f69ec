// The guestbook board panel: the notes of the room on screen as a horizontal strip of cards.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TableView.h"
#include "game/scenes/RoleBoardItem.h"

#include <cstdint>
#include <functional>
#include <vector>

// Declares the guestbook panel, which is at once a layout, the data source of its table and the
// table's delegate. The owner creates it for one of two kinds, sets the callbacks and adds it to
// the tree; entering the tree starts the first load. Closing, visiting a random room and tapping a
// card's author are handed out through the callbacks, while loading and note writing are handled
// inside.
class ActivityIndicator;
namespace engine {
class EventListenerCustom;
class Label;
}
namespace engine::ui {
class Text;
}

class NoteScene : public engine::ui::Layout,
                  public engine::ui::TableViewDataSource,
                  public engine::ui::TableViewDelegate {
public:
    // create takes a plain int, and initBoard turns unknown values into kOwnBoard.
    enum Kind { kOwnBoard = 0, kFriendBoard = 1 };
    static constexpr const char* kOwnLayoutFile = "NoteScene_2.json";
    static constexpr const char* kFriendLayoutFile = "NoteScene_1.json";
    static constexpr const char* kOwnEmptyText = "大家都静悄悄飘过，没有留言...";
    static constexpr const char* kFriendEmptyText = "今天出门运气这么好，沙发还空着";
    static constexpr const char* kBoyAvatar = "userinterface/default_avatar_boy.png";
    static constexpr const char* kGirlAvatar = "userinterface/default_avatar_girl.png";
    // Used to work out the scroll offset of a new page. It has to match the width given by
    // NoteCell::cellSize, or the row stops between cards.
    static constexpr float kCardWidth = 480.0f;

    using PhotoClickCallback = std::function<void(NoteScene*, int64_t)>;

    static NoteScene* create(int kind);
    ~NoteScene() override;

    // The three callbacks are optional; an unset one is skipped when its button or card is tapped.
    void setCloseCallBack(std::function<void()> callback) { closeCallback_ = std::move(callback); }
    void randomVisitCallback(std::function<void()> callback) { randomVisitCallback_ = std::move(callback); }
    void cellPhotoClickCallback(PhotoClickCallback callback) { photoClickCallback_ = std::move(callback); }
    // The first page, unless a request is running.
    void reloadData();
    // The next page, unless a request is running or the board has no further page.
    void appendData();

    void onEnter() override;
    void onExit() override;

    engine::Size cellSizeForTable(engine::ui::TableView*) override;
    engine::ui::TableViewCell* tableCellAtIndex(engine::ui::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::ui::TableView*) override;
    void tableCellTouched(engine::ui::TableView* table, engine::ui::TableViewCell* cell) override;

    // Looked at by tests.
    int getKind() const { return kind_; }
    engine::ui::Widget* getBoardLayout() const { return board_.get(); }
    engine::ui::TableView* getTableView() const { return table_; }
    engine::ui::Text* getTotalLabel() const { return total_; }
    ActivityIndicator* getIndicator() const { return indicator_; }
    const std::vector<engine::RefPtr<RoleBoardItem>>& getShownItems() const { return items_; }
    bool showsNotes() const;
    // The write button's action: the note-writing screen over the panel, the board back when it closes.
    void openNoteWriting();

private:
    bool initBoard(int kind);
    void onBoardLoaded(bool success, int errorCode);
    void showBoardState(bool withNotes);
    void clickedAt(const RoleBoardItem* item);
    void closeBoard();

    int kind_ = kOwnBoard;
    // A counted reference, because openNoteWriting takes the board out of the tree and puts the
    // same one back later.
    engine::RefPtr<engine::ui::Widget> board_;
    // The panel's own references, so the cards stay valid after RoleBoardManager is cleared. The
    // table's indexes refer to this list.
    std::vector<engine::RefPtr<RoleBoardItem>> items_;
    // Not owned here: the table lives in the strip inside board_, and total_ is likewise part of
    // that layout.
    engine::ui::TableView* table_ = nullptr;
    engine::ui::Text* total_ = nullptr;
    ActivityIndicator* indicator_ = nullptr;
    // Non-null exactly while the listener is registered, which keeps reloadData from adding a
    // second one.
    engine::RefPtr<engine::EventListenerCustom> boardListener_;
    std::function<void()> closeCallback_;
    std::function<void()> randomVisitCallback_;
    PhotoClickCallback photoClickCallback_;
};
