// The home room's panels: friends, messages, the guestbooks, check-in and settings, and what
// their delegates and callbacks make the room do (visits through the room loading scene).
#include "game/scenes/MyRoomScene.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "game/app/AudioEngine.h"
#include "game/app/SceneManager.h"
#include "game/app/ScreenHooks.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/BubbleLayer.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/NoteScene.h"
#include "game/scenes/RoleBoardManager.h"

#include <memory>

namespace {

constexpr int kBoardZOrder = 1000;
constexpr int kListZOrder = 1001;
// The friend's board opened by the write-note button, found again by this name.
constexpr const char* kFriendBoardName = "MyRoomScene.friendBoard";

int64_t ownUserId()
{
    return CharacterManager::getInstance()->getOwnUserId();
}

bool visitorMode()
{
    return CharacterManager::getInstance()->getVisitorMode();
}

} // namespace

std::function<void()> MyRoomScene::panelClosed()
{
    // A panel may report its closing more than once (back, then a late reply); the count must
    // drop once, or a second panel could open over the first.
    auto closed = std::make_shared<bool>(false);
    return [this, closed] {
        if (*closed) return;
        *closed = true;
        if (openPanels_ > 0) --openPanels_;
    };
}

bool MyRoomScene::addOpenPanel(engine::Node* panel, int zOrder)
{
    if (!panel) return false;
    ++openPanels_;
    addChild(panel, zOrder);
    return true;
}

void MyRoomScene::openFriends()
{
    if (openPanels_ > 0) return;
    FriendSceneLayer* panel = FriendSceneLayer::create();
    if (!panel) return;
    panel->setLayerDelegate(this);
    panel->setCloseCallBack(panelClosed());
    addOpenPanel(panel, kListZOrder);
}

void MyRoomScene::openMessages()
{
    if (openPanels_ > 0) return;
    MessageLayer* panel = MessageLayer::create();
    if (!panel) return;
    panel->setLayerDelegate(this);
    panel->setCloseCallBack(panelClosed());
    addOpenPanel(panel, kListZOrder);
    if (msgBubble_) msgBubble_->setVisible(false);
    if (!SocketProxy::getInstance()->readRoleMsg(ownUserId())) engine::log("MyRoomScene: messages-read not sent");
}

void MyRoomScene::openOwnBoard()
{
    if (openPanels_ > 0) return;
    RoleBoardManager* board = RoleBoardManager::getInstance();
    board->setBoardCounts(0, board->getAllCount());
    updateBoardBubble();
    NoteScene* panel = NoteScene::create(NoteScene::kOwnBoard);
    if (!panel) return;
    panel->setCloseCallBack(panelClosed());
    panel->randomVisitCallback([this] { knock(); });
    panel->cellPhotoClickCallback([this](NoteScene*, int64_t uid) { enterRoom(uid, false); });
    addOpenPanel(panel, kBoardZOrder);
}

void MyRoomScene::openFriendBoard()
{
    // Not an open panel: the room's other buttons stay usable. One board at a time all the same.
    if (getChildByName(kFriendBoardName)) return;
    NoteScene* panel = NoteScene::create(NoteScene::kFriendBoard);
    if (!panel) return;
    panel->setName(kFriendBoardName);
    panel->cellPhotoClickCallback([this](NoteScene*, int64_t uid) { enterRoom(uid, false); });
    addChild(panel, kBoardZOrder);
    if (boardBubble_) boardBubble_->setVisible(false);
}

void MyRoomScene::openCheckIn()
{
    if (openPanels_ > 0) return;
    addOpenPanel(screenHooks().createCheckIn(panelClosed()), kBoardZOrder);
}

void MyRoomScene::onSettings()
{
    AudioEngine::getInstance()->playEffect("ui11_setup.mp3");
    if (visitorMode()) {
        SceneManager::getInstance()->runLoginScene();
    } else if (isMyRoom()) {
        if (openPanels_ > 0) return;
        addOpenPanel(screenHooks().createSettings(panelClosed()), kBoardZOrder);
    }
}

void MyRoomScene::onClickedAtFriend(FriendSceneTableCell*, int, Friend* user)
{
    if (user) enterRoom(user->getUid(), false);
}

void MyRoomScene::onOpenRoleBoard()
{
    if (isMyRoom()) openOwnBoard();
}

void MyRoomScene::onVisitBack(int64_t uid)
{
    loadRoomOf(uid, true);
}
