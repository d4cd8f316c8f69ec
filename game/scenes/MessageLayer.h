// The message panel: visits, guestbook notes and gifts, reloaded from the server on opening.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TableView.h"
#include "game/protocol/messages/KessaHouseRecords.h"
#include "game/scenes/MessageCell.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ActivityIndicator;
namespace engine {
class EventListenerCustom;
}

class MessageLayerDelegate {
public:
    virtual ~MessageLayerDelegate() = default;
    // A note message's button: the owner opens the guestbook board.
    virtual void onOpenRoleBoard() = 0;
    // A visit message's button for a sender with a positive ID, the panel already dismissed:
    // the owner enters that user's room through the room loading scene (room and host loaded).
    virtual void onVisitBack(int64_t uid) = 0;
};

class MessageLayer : public engine::ui::Layout,
                     public engine::ui::TableViewDataSource,
                     public MessageCellDelegate {
public:
    static constexpr const char* kLayoutFile = "MessageLayer_1.json";
    static constexpr const char* kEmptyText = "一条消息都没有...难道要无伴终老孤独一生?";
    static constexpr const char* kFailureText = "最新消息加载失败，请检查网络状态后重试。";

    enum Kind : uint16_t { kVisit = 1, kNote = 2, kGift = 3 };
    struct ButtonPictures {
        const char* normal;
        const char* pressed;
    };
    // The button pictures of a kind (the disabled one is the normal one); gifts for any other.
    static ButtonPictures buttonPictures(uint16_t kind);
    // The row's description: the sender's name and the text, or the text alone for a gift. The
    // name is the friend manager's for a known friend, else the one the message carries.
    static std::string description(const KessaHouse::Message& message);

    static MessageLayer* create();
    ~MessageLayer() override;

    void setLayerDelegate(MessageLayerDelegate* delegate) { delegate_ = delegate; }
    void setCloseCallBack(std::function<void()> callback) { closeCallback_ = std::move(callback); }
    void reloadMessage();
    void dismissLayer();
    void onMessageCellButtonClicked(MessageCell* cell) override;

    void onEnter() override;
    void onExit() override;

    engine::Size cellSizeForTable(engine::ui::TableView*) override { return MessageCell::cellSize(); }
    engine::ui::TableViewCell* tableCellAtIndex(engine::ui::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::ui::TableView*) override { return static_cast<ssize_t>(messages_.size()); }

    // Looked at by tests.
    engine::ui::TableView* getTableView() const { return table_; }
    engine::Node* getEmptyView() const { return emptyView_.get(); }
    ActivityIndicator* getSpinner() const { return spinner_; }
    const std::vector<KessaHouse::Message>& getShownMessages() const { return messages_; }

private:
    bool initPanel();
    void onMessagesLoaded(bool success);
    void setEmptyVisible(bool visible);
    void removeEmptyForGood();

    std::vector<KessaHouse::Message> messages_;
    engine::ui::TableView* table_ = nullptr;
    engine::RefPtr<engine::Node> emptyView_;
    ActivityIndicator* spinner_ = nullptr;
    engine::RefPtr<engine::EventListenerCustom> loadListener_;
    std::function<void()> closeCallback_;
    MessageLayerDelegate* delegate_ = nullptr;
};
