// The home room: the room with the avatars, the heads-up buttons, the user card, the counters.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/events/EventListenerCustom.h"
#include "game/avatar/CharacterRoomActions.h"
#include "game/room/DecorationSpriteDelegate.h"
#include "game/room/ScrollMapScene.h"
#include "game/scenes/ActionBubble.h"
#include "game/scenes/FriendSceneLayer.h"
#include "game/scenes/MessageLayer.h"
#include "game/scenes/TaskManager.h"
#include "game/scenes/TaskModel.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class EventListenerCustom;
class Scene;
namespace ui {
class Button;
class Widget;
} // namespace ui
} // namespace engine
class BubbleLayer;
class IndexGuideLayer;
class Character;
class UserLayer;
class UserLayerPop;

// One object serves one room and may be entered several times, since the closet and the editor are
// pushed over it; going to another room replaces it. Per-entry work thus belongs in the enter and
// exit methods, and what is built once needs a guard, such as the tests on userLayer_ and owner_.
class MyRoomScene : public ScrollMapScene,
                    public DecorationSpriteDelegate,
                    public TaskManagerDelegate,
                    public FriendSceneLayerDelegate,
                    public MessageLayerDelegate {
public:
    static constexpr float kMapWidth = 2000;
    static constexpr float kMapHeight = 1000;
    static constexpr float kTransition = 0.5f;
    static constexpr const char* kLayoutFile = "MyRoom_1.json";
    static constexpr const char* kRandomVisitFailed = "闲逛失败，请检查网络状态后重试。";
    static constexpr const char* kVersionText = "您当前登录版本过低，部分装饰无法正常显示，请更新版本后使用";
    // Tags of the heads-up layout.
    enum Tag {
        // The numbers must match the widget tags in kLayoutFile: the buttons and panels are found
        // by nothing else. A button tag without a button is logged, a panel tag without a widget
        // is passed over silently.
        kHomePanel = 7, kBoardButton = 8, kMessageButton = 9, kCheckInButton = 10, kSocialPanel = 12,
        kClosedMenuPanel = 13, kFriendButton = 14, kMenuButton = 15, kKnockButton = 42, kClosetButton = 43,
        kDecorateButton = 44, kCloseMenuButton = 46, kOpenMenuPanel = 47, kMyRoomPanel = 48, kMyRoomButton = 49,
        kWriteNoteButton = 54, kVisitPanel = 390, kPointsButton = 391, kPointsText = 392,
    };
    // Where the player stands on the first entry; placeAvatar() moves to the closest free tile if
    // this one is taken.
    static constexpr int kFirstTileX = 12, kFirstTileY = 22;
    // The preferred tile for the owner's avatar in somebody else's room, apart from the player's
    // start tile.
    static constexpr int kOwnerTileX = 16, kOwnerTileY = 16;

    static engine::Scene* createScene();
    static MyRoomScene* create();
    ~MyRoomScene() override;

    engine::Node* loadBackground() override;
    RoomItemList loadRoomItems() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    bool isMyRoom() const;
    // Leaves for the room of `uid`; an ID of 0 or less does nothing. The host is loaded too unless
    // the room is the user's own.
    void enterRoom(int64_t uid, bool history);
    void updateMoneyLabel();
    void updateMsgBubble();
    void updateBoardBubble();
    void showUserLayer();
    void checkAppVersionOK();
    // The first guide not yet played, in its order; nothing outside the own room.
    void checkIndex();
    void addFriendToRoom();
    void removeCharacterRelated();
    void knock();

    // Accepts each touch, whatever lies under it; what a tap means is decided in
    // scrollLayerClicked().
    bool scrollLayerTouchDown(const engine::Vec2&, const engine::Vec2&) override { return true; }
    void scrollLayerClicked(const engine::Vec2& screenPoint, const engine::Vec2& layerPoint) override;
    void onDecorationSpriteClicked(DecorationSprite* sprite, const engine::Vec2& point) override;
    // Decorations can't be dragged here, so the three move callbacks do nothing.
    void onDecorationSpriteMoveBegin(DecorationSprite*, const engine::Vec2&) override {}
    void onDecorationSpriteMoving(DecorationSprite*, const engine::Vec2&, const engine::Vec2&) override {}
    void onDecorationSpriteMoveEnd(DecorationSprite*, const engine::Vec2&) override {}

    // The panels opened from the heads-up buttons (MyRoomScenePanels.cpp).
    void openFriends();
    void openMessages();
    void openOwnBoard();
    void openFriendBoard();
    void openCheckIn();
    void onClickedAtFriend(FriendSceneTableCell* cell, int column, Friend* user) override;
    void onOpenRoleBoard() override;
    void onVisitBack(int64_t uid) override;

    // ---- tasks (MyRoomSceneTasks.cpp)
    struct TaskBubbleSpot {
        // The references keep the bubble, its action and its decoration alive as long as the entry
        // is in taskBubbles_.
        engine::RefPtr<ActionBubble> bubble;
        engine::RefPtr<ActionModel> action;
        engine::RefPtr<DecorationSprite> sprite; // none for the bubble over the owner
    };
    void loadTaskOnline();
    void taskLoadFinished() override;
    void actionForBubble(TaskModel* task, ActionModel* action, ActionBubble* bubble, DecorationSprite* sprite,
                         const engine::Vec2& position);
    void actionsOnClickBubble(ActionBubble* bubble);
    void finishCharacterReward(uint16_t taskId);
    void onTaskRewardCallback(int status);
    const std::vector<TaskBubbleSpot>& getTaskBubbles() const { return taskBubbles_; }
    bool isTaskScriptRunning() const { return taskRunning_; }
    bool isInTimedTaskStep() const { return timedTaskStep_; }

    // Forwarded to the avatar's room actions.
    void startUpdateZOrder();
    void stopUpdateZOrder();
    void restoreAllCharaterState();

    // May be null when there was no own character to load.
    Character* getPlayer() const { return player_.get(); }
    // Null in the own room, in visitor mode, and until addFriendToRoom() has found a tile.
    Character* getOwner() const { return owner_.get(); }
    CharacterRoomActions* getRoomActions() const { return actions_.get(); }
    engine::ui::Widget* getLayout() const { return layout_; }
    UserLayer* getUserLayer() const { return userLayer_; }
    BubbleLayer* getMsgBubble() const { return msgBubble_; }
    BubbleLayer* getBoardBubble() const { return boardBubble_; }
    int getRandomVisitState() const { return randomVisitState_; }
    int getOpenPanelCount() const { return openPanels_; }
    // Null unless a guide is showing; a tap on the guide clears it.
    IndexGuideLayer* getGuide() const { return guide_; }
    // The tile an avatar stands on.
    engine::Vec2 tileOf(Character* avatar) const;

private:
    // Private, so that scenes come from create(), which runs the set-up and deletes an object
    // whose set-up fails.
    MyRoomScene() = default;
    bool initScene();
    void wireLayout();
    void wireButton(int tag, const char* sound, std::function<void()> action);
    void setPanelVisible(int tag, bool visible);
    // For the two room-changing buttons only, not for the whole layout.
    void setButtonsEnabled(bool enabled);
    void openMenu();
    void closeMenu();
    void togglePointsPop();
    void openGiftBoxes();
    void onSettings();
    // The close callback of an open panel: drops the open-panel count, once.
    std::function<void()> panelClosed();
    // Adds a panel that counts as open; false (nothing added) when there is none.
    bool addOpenPanel(engine::Node* panel, int zOrder);
    void loadRoomOf(int64_t uid, bool loadHost);
    void openCloset();
    void openDecorationEditor();
    // `listener` must be one of the members that removeListeners() goes through, or it would stay
    // registered after the scene has left. `onMain` runs on the main thread and gets 0 for
    // success.
    void subscribe(engine::RefPtr<engine::EventListenerCustom>& listener, const char* event,
                   std::function<void(int status)> onMain);
    void removeListeners();
    // Places an avatar on `tile`, or the closest free tile; false when the room has none.
    bool placeAvatar(Character* avatar, const engine::Vec2& tile);
    // Runs `work` on the main thread, or drops it if the scene is leaving or not running by then.
    void later(std::function<void()> work);
    // Tasks: false while a timed step holds the floor, else the running mark is cleared.
    bool allowRoomTap();
    bool tapTaskBubbleOn(DecorationSprite* sprite);
    void loadOwnerNote();
    void stopTaskScript();
    void leaveTasks();
    void removeTaskBubbles(ActionModel* action, ActionBubble* only);
    engine::RefPtr<engine::FiniteTimeAction> timedTaskStep(float seconds, std::function<void()> start);

    // Counted references, unlike the plain pointers below: they keep the avatars valid for this
    // scene independently of the node tree.
    engine::RefPtr<Character> player_, owner_;
    engine::RefPtr<CharacterRoomActions> actions_;
    engine::ui::Widget* layout_ = nullptr; // children: the node tree keeps them
    UserLayer* userLayer_ = nullptr;
    // Must be set to null whenever the pop is removed from its parent, since the node tree alone
    // keeps it and the pointer also serves as the open mark.
    UserLayerPop* pointsPop_ = nullptr;
    IndexGuideLayer* guide_ = nullptr;
    BubbleLayer* msgBubble_ = nullptr;
    BubbleLayer* boardBubble_ = nullptr;
    // True until the first onEnter(), which then uses the start tile and clears it; from then on
    // the avatar's current tile counts.
    bool keepPosition_ = true;
    // Set when the scene starts to go and cleared by onEnter(), so that a scene returned to from
    // the closet accepts answers again.
    bool leaving_ = false;
    bool versionChecked_ = false;
    int openPanels_ = 0;
    // Progress of knock(): 0 idle, 1 waiting for a user, 2 answered. Only 0 lets a new visit
    // start.
    int randomVisitState_ = 0;
    // A set pointer means registered, which is what subscribe() tests. A listener added here also
    // needs a place in the list in removeListeners().
    engine::RefPtr<engine::EventListenerCustom> wealthListener_, msgNumListener_, noteUpdateListener_,
        boardNumListener_, hotUserListener_, roleNoteListener_, taskRewardListener_, taskLoadListener_;
    std::vector<TaskBubbleSpot> taskBubbles_;
    bool taskRunning_ = false;
    bool timedTaskStep_ = false;
};
