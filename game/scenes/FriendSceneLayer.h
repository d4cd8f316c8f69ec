// The friend list panel over the home room: friends four to a row, reloaded from the server.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TableView.h"
#include "game/scenes/Friend.h"

#include <functional>
#include <vector>

// Joins a table of friends to a server request. After create has built the widgets, onEnter shows
// the friends already at hand and asks for a fresh list; a successful answer replaces friends_,
// which the table reads through the data source overrides. A tap on a picture is passed to the
// layer delegate, after which the panel dismisses itself. onExit ends the listening that onEnter
// began.
class ActivityIndicator;
class FriendSceneTableCell;
namespace engine {
class EventListenerCustom;
class Label;
}

class FriendSceneLayerDelegate {
public:
    virtual ~FriendSceneLayerDelegate() = default;
    // Called while the panel is still on screen, just before it is dismissed. The panel holds the
    // friend until the call returns; a receiver that needs it longer must retain it.
    virtual void onClickedAtFriend(FriendSceneTableCell* cell, int column, Friend* user) = 0;
};

class FriendSceneLayer : public engine::ui::Layout,
                         public engine::ui::TableViewDataSource,
                         public engine::ui::TableViewDelegate {
public:
    static constexpr const char* kLayoutFile = "FriendLayer_1.json";
    static constexpr const char* kEmptyText = "一个好友都没有...难道是宅男腐女?";
    static constexpr const char* kFailureText = "最新好友列表加载失败，请检查网络状态后重试。";

    static FriendSceneLayer* create();
    ~FriendSceneLayer() override;

    // Rows of four: ceil(friends / 4).
    static ssize_t rowCount(size_t friends) { return static_cast<ssize_t>((friends + 3) / 4); }

    // Not owned: the delegate must outlive the panel or be reset to null.
    void setLayerDelegate(FriendSceneLayerDelegate* delegate) { delegate_ = delegate; }
    // Runs in dismissLayer before the panel leaves its parent.
    void setCloseCallBack(std::function<void()> callback) { closeCallback_ = std::move(callback); }
    void reloadData();
    void onFriendCellClicked(FriendSceneTableCell* cell, int column);
    void dismissLayer();

    void onEnter() override;
    void onExit() override;

    engine::Size cellSizeForTable(engine::ui::TableView*) override;
    engine::ui::TableViewCell* tableCellAtIndex(engine::ui::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::ui::TableView*) override;
    void tableCellTouched(engine::ui::TableView* table, engine::ui::TableViewCell* cell) override;

    // Looked at by tests.
    engine::ui::TableView* getTableView() const { return table_; }
    engine::Label* getCountLabel() const { return countLabel_; }
    engine::Node* getEmptyView() const { return emptyView_; }
    ActivityIndicator* getSpinner() const { return spinner_; }
    const std::vector<engine::RefPtr<Friend>>& getShownFriends() const { return friends_; }

private:
    bool initPanel();
    void requestFriendList();
    void onFriendListLoaded(bool success);

    // The shown friends in row order; the references keep them alive even if the manager replaces
    // its own list.
    std::vector<engine::RefPtr<Friend>> friends_;
    engine::ui::TableView* table_ = nullptr;
    engine::Label* countLabel_ = nullptr;
    engine::Node* emptyView_ = nullptr;
    ActivityIndicator* spinner_ = nullptr;
    // Set between onEnter and onExit; null means that no load event is being listened for.
    engine::RefPtr<engine::EventListenerCustom> loadListener_;
    // Set by the first successful load that brings friends; a later success with an empty list
    // then leaves the empty view hidden.
    bool emptyHiddenForGood_ = false;
    std::function<void()> closeCallback_;
    FriendSceneLayerDelegate* delegate_ = nullptr;
};
