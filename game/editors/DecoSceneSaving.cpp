// The decoration editor's saving: to the server or the visitor's file, and the answers.
#include "game/editors/DecoScene.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Director.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/EventNames.h"
#include "game/app/ScreenHooks.h"
#include "game/app/Toast.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/RequestEncoder.h"
#include "game/protocol/SocketProxy.h"
#include "game/room/DecorationManager.h"

#include <limits>

int DecoScene::maxSavableItems()
{
    // Measured once with the very encoder the request goes through: the largest room whose
    // body still fits one frame, every number at its widest so that any real room fits.
    static const int limit = [] {
        KessaHouse::C2S_UpdateRoom request;
        request.uid = std::numeric_limits<int64_t>::max();
        KessaHouse::Protocol_FurnitureItem widest;
        widest.index = std::numeric_limits<int32_t>::max();
        widest.itemId = std::numeric_limits<int32_t>::max();
        widest.x = widest.y = widest.z100 = std::numeric_limits<int16_t>::max();
        widest.rotation = 5;
        std::vector<char> body;
        std::string failure;
        int count = 0;
        for (;; ++count) {
            request.items.assign(count + 1, widest);
            if (!encodeGrowingRequest(request, SocketProxy::kRoomBufferSize, SocketProxy::kBufferGrowth,
                                      SocketProxy::kRoomBufferSize * 4, body, failure) ||
                body.size() > SocketProxy::kMaxBodySize)
                break;
        }
        return count;
    }();
    return limit;
}

void DecoScene::saveButtonClicked(engine::Ref*, engine::ui::Widget::TouchEventType type)
{
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    leaving_ = false;
    finishSelection();
    saveRoomChange();
}

void DecoScene::saveRoomChange()
{
    // One save at a time: the answer of the one under way decides.
    if (savePending_) return;
    IsometricScene* room = getIsometricScene();
    if (room) room->updateToModel();
    DecorationManager* manager = DecorationManager::getInstance();
    if (!manager->hasRoomChanged()) {
        Toast::displayToast(kTextNoChange, this, 0);
        return;
    }
    if (CharacterManager::getInstance()->getVisitorMode()) {
        if (manager->saveVisitRoom()) {
            onRoomUpdateCallbackSucceed();
            Toast::displayToast(kTextSaved, this, 0);
        } else {
            onRoomUpdateCallbackFailed(std::nullopt);
        }
        return;
    }
    if (!roomUpdateListener_) {
        roomUpdateListener_ = engine::RefPtr<engine::EventListenerCustom>(engine::EventListenerCustom::create(
            EVENT_ROOM_UPDATE, [this](engine::EventCustom* event) { onRoomUpdateCallback(event); }));
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
            roomUpdateListener_.get(), 1);
    }
    startBusy();
    RoomItemList copies;
    for (const auto& item : manager->getRoomItems()) {
        auto* copy = RoomDecorationItem::create(item->getId(), item->getItemIndex(), item->getRotation(),
                                                item->getPosition());
        copy->setOperation(item->getOperation());
        copies.push_back(engine::RefPtr<RoomDecorationItem>(copy));
    }
    if (!SocketProxy::getInstance()->updateRoom(CharacterManager::getInstance()->getOwnUserId(), copies)) {
        // Nothing went out, so no answer will come: a failed save, edits and backup kept.
        stopBusy();
        onRoomUpdateCallbackFailed(std::nullopt);
        return;
    }
    savePending_ = true;
}

void DecoScene::onRoomUpdateCallback(engine::EventCustom* event)
{
    // Every room update of the process is heard here; only the answer to our own save counts.
    if (!savePending_) return;
    savePending_ = false;
    stopBusy();
    const auto* info = event ? static_cast<const ResponseInfo*>(event->getUserData()) : nullptr;
    if (info && info->result != 0) {
        const ResponseInfo copy = *info;
        nextFrame([this, copy] { onRoomUpdateCallbackFailed(copy); });
    } else if (info) {
        nextFrame([this] { onRoomUpdateCallbackSucceed(); });
    } else {
        nextFrame([this] { onRoomUpdateCallbackFailed(std::nullopt); });
    }
}

void DecoScene::onRoomUpdateCallbackSucceed()
{
    DecorationManager* manager = DecorationManager::getInstance();
    manager->resetAllItemsFromRoom();
    syncRoomScene();
    if (leaving_) {
        leaving_ = false;
        manager->clearBackupRoomItems();
        exitDecorateRoom();
        leaveEditor();
        return;
    }
    manager->backupRoomItems();
    if (CharacterManager::getInstance()->getVisitorMode()) return;
    if (engine::Node* share = screenHooks().createRoomSharePanel(getScrollLayer())) addChild(share, kTopZOrder);
}

void DecoScene::onRoomUpdateCallbackFailed(const std::optional<ResponseInfo>& info)
{
    // A failed save never throws the edits away, not even after back was pressed: the player
    // stays in the editor with the room as edited and may save again or leave.
    leaving_ = false;
    if (info && info->errorCode != 0) {
        Toast::displayNexoNetworkError(info->errorCode, this, kTextSaveNetwork);
        return;
    }
    Toast::displayToast(kTextSaveBusiness, this, 1);
}
