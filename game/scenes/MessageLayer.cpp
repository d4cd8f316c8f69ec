// The message panel: its layout, the list request, the rows and their buttons' actions.
#include "game/scenes/MessageLayer.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/network/HttpClient.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/EventNames.h"
#include "game/app/TimeFormat.h"
#include "game/app/Toast.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/LoadListener.h"
#include "game/scenes/PanelParts.h"

#include <cstdio>

namespace {
// Tags in the panel's layout file. The list and the empty area are required; the reload and close
// buttons are wired only if they are found.
constexpr int kPanelTag = 20;
constexpr int kListTag = 22;
constexpr int kEmptyTag = 23;
constexpr int kReloadTag = 24;
constexpr int kCloseTag = 25;
constexpr const char* kPlaceholder = "kessa_head.jpg";
} // namespace

// Every kind other than a visit or a note gets the gift pictures, so an unknown kind still has a
// button image.
MessageLayer::ButtonPictures MessageLayer::buttonPictures(uint16_t kind)
{
    switch (kind) {
    case kVisit: return {"userinterface/xiaoxi_huifang_a.png", "userinterface/xiaoxi_huifang_b.png"};
    case kNote: return {"userinterface/xiaoxi_chakan_a.png", "userinterface/xiaoxi_chakan_b.png"};
    default: return {"userinterface/xiaoxi_gift_get_a.png", "userinterface/xiaoxi_gift_get_b.png"};
    }
}

std::string MessageLayer::description(const KessaHouse::Message& message)
{
    // Only visits and notes are prefixed with the sender; other messages show their text
    // unchanged.
    if (message.type != kVisit && message.type != kNote) return message.text;
    std::string name = FriendManager::getInstance()->getFriendName(message.fromUid);
    // The name from the friend list takes precedence; the one sent with the message serves for
    // senders who have no name there.
    if (name.empty()) name = message.fromName;
    return name + " " + message.text;
}

MessageLayer* MessageLayer::create()
{
    auto* layer = new MessageLayer();
    if (!layer->initPanel()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

MessageLayer::~MessageLayer()
{
    // The table may outlive the panel and must not ask it for rows any more. It is null if
    // initPanel failed before creating it.
    if (table_) table_->setDataSource(nullptr);
}

bool MessageLayer::initPanel()
{
    if (!init()) return false;
    engine::ui::Widget* root = addPanelLayout(this, "MessageLayer", kLayoutFile);
    if (!root) return false;
    engine::ui::Widget* panel = root->seekWidgetByTag(kPanelTag);
    engine::ui::Widget* list = panel ? panel->seekWidgetByTag(kListTag) : nullptr;
    engine::ui::Widget* empty = panel ? panel->seekWidgetByTag(kEmptyTag) : nullptr;
    // Also catches a missing panel, which leaves both pointers null, so panel is valid below.
    if (!list || !empty) {
        engine::log("MessageLayer: %s lacks its list or empty area", kLayoutFile);
        return false;
    }
    emptyView_ = empty;
    addEmptyText(empty, kEmptyText);

    table_ = addVerticalTable(this, list);

    if (auto* reload = dynamic_cast<engine::ui::Button*>(panel->seekWidgetByTag(kReloadTag)))
        reload->addClickEventListener([this](engine::Ref*) { reloadMessage(); });
    if (auto* close = dynamic_cast<engine::ui::Button*>(panel->seekWidgetByTag(kCloseTag)))
        close->addClickEventListener([this](engine::Ref*) { dismissLayer(); });

    spinner_ = addPanelSpinner(this);
    return true;
}

void MessageLayer::onEnter()
{
    Layout::onEnter();
    setEmptyVisible(false);
    reloadMessage();
    // Messages already held are shown without waiting for the answer to the request just made.
    messages_ = CharacterManager::getInstance()->getMessages();
    if (messages_.empty())
        spinner_->startAnimating();
    else
        removeEmptyForGood();
    table_->reloadData();
}

void MessageLayer::onExit()
{
    engine::HttpClient::getInstance()->clearPendingQueue();
    // The callback captures this panel, so it must not stay registered once the panel is off
    // screen.
    stopListeningForLoad(loadListener_);
    Layout::onExit();
}

// Serves both the entry to the panel and the reload button. Asking again while listening keeps the
// existing listener, and it is in place before the request goes out.
void MessageLayer::reloadMessage()
{
    listenForLoad(loadListener_, EVENT_MSG_LOAD, [this](bool success) { onMessagesLoaded(success); });
    setEmptyVisible(false);
    spinner_->startAnimating();
    // A false return is handled at once as a failed load.
    if (!SocketProxy::getInstance()->loadRoleMsg(CharacterManager::getInstance()->getOwnUserId()))
        onMessagesLoaded(false);
}

void MessageLayer::onMessagesLoaded(bool success)
{
    spinner_->stopAnimating();
    engine::log("MessageLayer: messages %s", success ? "loaded" : "not loaded");
    if (!success) {
        // After a failure the old rows stay; the empty view appears only when there are none. The
        // toast is put on the running scene, not on this panel.
        if (messages_.empty()) setEmptyVisible(true);
        Toast::displayToast(kFailureText, engine::Director::getInstance()->getRunningScene(), 1);
        return;
    }
    messages_ = CharacterManager::getInstance()->getMessages();
    if (messages_.empty()) {
        setEmptyVisible(true);
        return;
    }
    removeEmptyForGood();
    table_->reloadData();
}

void MessageLayer::setEmptyVisible(bool visible)
{
    // Does nothing once removeEmptyForGood has run, so callers need not know whether the view
    // still exists.
    if (emptyView_) emptyView_->setVisible(visible);
}

void MessageLayer::removeEmptyForGood()
{
    if (!emptyView_) return;
    emptyView_->removeFromParent();
    // The pointer does not own the view, which may be destroyed by the removal, so it is cleared
    // to mark the view as gone.
    emptyView_ = nullptr;
}

engine::ui::TableViewCell* MessageLayer::tableCellAtIndex(engine::ui::TableView* table, ssize_t idx)
{
    auto* cell = dynamic_cast<MessageCell*>(table->dequeueCell());
    if (!cell) cell = MessageCell::create();
    // Null if a new cell could not be built; for an index outside the list the cell is returned as
    // it is, without reading messages_.
    if (!cell || idx < 0 || static_cast<size_t>(idx) >= messages_.size()) return cell;
    const KessaHouse::Message& message = messages_[idx];
    cell->setCellDelegate(this);
    // The placeholder comes before the address, so a recycled row does not keep the previous
    // sender's picture when the new message has none.
    cell->setHeadIcon(kPlaceholder);
    cell->setHeadIconUrl(message.headUrl);
    cell->setIsNew(message.isRead == 0);
    cell->setTime(TimeFormat::getFormatTime(message.time));
    const ButtonPictures pictures = buttonPictures(message.type);
    // There is no separate disabled picture, so the normal one stands in for it.
    cell->setButtonIcon(pictures.normal, pictures.pressed, pictures.normal);
    cell->setDesc(description(message));
    return cell;
}

void MessageLayer::onMessageCellButtonClicked(MessageCell* cell)
{
    const ssize_t idx = cell ? cell->getIdx() : -1;
    if (idx < 0 || static_cast<size_t>(idx) >= messages_.size()) return;
    // A copy, because the sender's uid is still needed after dismissLayer, whose callback could
    // lead to messages_ being replaced.
    const KessaHouse::Message message = messages_[idx];
    // Keeps the panel alive through dismissLayer and the delegate's call, even when the removal
    // drops its last other reference.
    engine::RefPtr<MessageLayer> keep(this);
    if (message.type == kVisit) {
        // Without a positive uid there is nobody to visit: the toast names the id and the panel
        // stays open.
        if (message.fromUid <= 0) {
            char text[64];
            std::snprintf(text, sizeof text, "访问失败，id(%lld)", static_cast<long long>(message.fromUid));
            Toast::displayToast(text, engine::Director::getInstance()->getRunningScene(), 1);
            return;
        }
        // Taken before the dismissal, as the close callback may change delegate_. The panel goes
        // first here, so the delegate acts with the panel already removed.
        MessageLayerDelegate* delegate = delegate_;
        dismissLayer();
        if (delegate) delegate->onVisitBack(message.fromUid);
    } else if (message.type == kNote && delegate_) {
        MessageLayerDelegate* delegate = delegate_;
        dismissLayer();
        delegate->onOpenRoleBoard();
    }
}

void MessageLayer::dismissLayer()
{
    // Covers calls from the close button, where nothing else may hold the panel while the callback
    // runs.
    engine::RefPtr<MessageLayer> keep(this);
    if (closeCallback_) closeCallback_();
    removeFromParent();
}
