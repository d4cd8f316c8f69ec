// The home room scene: building it, its modes, its buttons, its avatars and its counters.
#include "game/scenes/MyRoomScene.h"

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"
#include "game/app/AudioEngine.h"
#include "game/app/DialogLayer.h"
#include "game/app/EventNames.h"
#include "game/app/PushButton.h"
#include "game/app/ScreenHooks.h"
#include "game/app/SettingsKeys.h"
#include "game/app/SharedTexts.h"
#include "game/app/Toast.h"
#include "game/app/UserAccount.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterAI.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/room/DecorationManager.h"
#include "game/room/DecorationSprite.h"
#include "game/scenes/BubbleLayer.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/IndexGuideLayer.h"
#include "game/scenes/RoleBoardManager.h"
#include "game/scenes/RoomLoadScene.h"
#include "game/scenes/UserLayer.h"

#include <algorithm>

namespace {

const engine::Color4B kBackgroundColor{152, 192, 31, 255};
// Above the layout (10) and the user card (15), so the pop covers both; a guide (900) and the
// version dialog (10000) still lie over it.
constexpr int kPointsPopZOrder = 20;
constexpr int kGiftShinePoints = 500;

int64_t ownId()
{
    return CharacterManager::getInstance()->getOwnUserId();
}

bool visitorMode()
{
    return CharacterManager::getInstance()->getVisitorMode();
}

int64_t roomOwner()
{
    return FriendManager::getInstance()->getRoomOwnerID();
}

// The account's display name comes as the account service holds it: a control character in it
// would draw as a missing-glyph box on the one-line name bar, so none is shown.
std::string shownName(const std::string& name)
{
    // Testing single bytes cannot cut a character in half: in UTF-8 the bytes of a multi-byte
    // character are all 0x80 or higher, so none of them equals a newline or a tab.
    std::string shown;
    for (char c : engine::ui::utf8Clean(name)) {
        if (c != '\n' && c != '\t') shown += c;
    }
    return shown;
}

} // namespace

engine::Scene* MyRoomScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Order -1 keeps the colour under the room. If the room can't be created, the caller still
    // gets a scene, with nothing but this colour in it.
    scene->addChild(engine::LayerColor::create(kBackgroundColor, visible.width, visible.height), -1);
    if (MyRoomScene* room = create()) scene->addChild(room);
    return scene;
}

// Two-step construction: the base sets up the map size, then initScene() builds the content. When
// either fails, the object is deleted at once, so the destructor must cope with a layout and
// actions that were never set.
MyRoomScene* MyRoomScene::create()
{
    auto* scene = new MyRoomScene();
    if (scene->init({kMapWidth, kMapHeight}) && scene->initScene()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

MyRoomScene::~MyRoomScene()
{
    removeListeners();
    leaveTasks();
}

engine::Node* MyRoomScene::loadBackground()
{
    return engine::Sprite::create("garden.png");
}

RoomItemList MyRoomScene::loadRoomItems()
{
    return DecorationManager::getInstance()->getRoomItems();
}

// True in visitor mode as well, whoever the room owner is. Code that needs a signed-in user in the
// own room therefore also tests !visitorMode(), while code for somebody else's room can rely on
// !isMyRoom() alone.
bool MyRoomScene::isMyRoom() const
{
    return visitorMode() || roomOwner() == ownId();
}

bool MyRoomScene::initScene()
{
    if (IsometricScene* room = getIsometricScene()) room->setSpriteDelegate(this);
    // Without an own character player_ stays null: onEnter() then places nobody and taps in the
    // room move nobody, but the scene still opens.
    if (Character* player = CharacterManager::getInstance()->getMyself("host")) {
        player_ = player;
        player->setPosition(524, 432);
        player->setObjectTileSize({1, 1});
        addChildToObjects(player);
    }
    // Created even when there is no player, because placeAvatar() and addFriendToRoom() use it for
    // the owner's avatar too.
    actions_ = CharacterRoomActions::create(this, player_.get());
    actions_->setNoSpaceNotice([this](const std::string& text) { Toast::displayToast(text, getParent(), 1); });

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // The layout is required: wireLayout(), setButtonsEnabled() and updateMoneyLabel() use layout_
    // without a null check, so a failed load must make create() fail.
    layout_ = engine::ui::LayoutReader::widgetFromFile(kLayoutFile, visible);
    if (!layout_) {
        engine::log("MyRoomScene: %s could not be loaded", kLayoutFile);
        return false;
    }
    addChild(layout_, 10);
    wireLayout();

    // Three cases. A visitor loses the home and social panels; in somebody else's room both menu
    // panels and the home panel give way to the way home and the visit panel with the points; the
    // own room keeps the panels as the layout file has them.
    if (visitorMode()) {
        setPanelVisible(kHomePanel, false);
        setPanelVisible(kSocialPanel, false);
    } else if (!isMyRoom()) {
        setPanelVisible(kOpenMenuPanel, false);
        setPanelVisible(kClosedMenuPanel, false);
        setPanelVisible(kHomePanel, false);
        setPanelVisible(kMyRoomPanel, true);
        setPanelVisible(kVisitPanel, true);
        updateMoneyLabel();
    }
    return true;
}

// Binds one heads-up button by its tag. A tag that is missing or belongs to another widget type is
// logged and skipped, so the remaining buttons still work. A null sound becomes an empty ring bell
// name.
void MyRoomScene::wireButton(int tag, const char* sound, std::function<void()> action)
{
    auto* button = dynamic_cast<engine::ui::Button*>(layout_->seekWidgetByTag(tag));
    if (!button) {
        engine::log("MyRoomScene: %s has no button %d", kLayoutFile, tag);
        return;
    }
    button->setPressedActionEnabled(true);
    if (auto* push = dynamic_cast<PushButton*>(button)) push->setRingBell(sound ? sound : "");
    button->addClickEventListener([action](engine::Ref*) { action(); });
}

void MyRoomScene::wireLayout()
{
    wireButton(kBoardButton, "ui12_message.mp3", [this] { openOwnBoard(); });
    wireButton(kMessageButton, "ui14_mail.mp3", [this] { openMessages(); });
    wireButton(kCheckInButton, "ui13_signin.mp3", [this] { openCheckIn(); });
    wireButton(kFriendButton, "ui15_friend.mp3", [this] { openFriends(); });
    wireButton(kKnockButton, "ui16_knock.mp3", [this] { knock(); });
    wireButton(kMenuButton, "ui17_makeup.mp3", [this] { openMenu(); });
    wireButton(kCloseMenuButton, "ui17_makeup.mp3", [this] { closeMenu(); });
    wireButton(kClosetButton, "ui18_dressup.mp3", [this] { openCloset(); });
    wireButton(kDecorateButton, "ui19_build.mp3", [this] { openDecorationEditor(); });
    // The two scene-changing buttons are disabled before the avatars are stopped, so a second tap
    // can't start another change while this one is under way.
    wireButton(kMyRoomButton, nullptr, [this] {
        setButtonsEnabled(false);
        removeCharacterRelated();
        enterRoom(ownId(), false);
    });
    wireButton(kWriteNoteButton, nullptr, [this] { openFriendBoard(); });
    wireButton(kPointsButton, nullptr, [] {});
    // Gender 0 is the male avatar, as in checkIndex(); any other value keeps the closet pictures
    // of the layout file.
    if (CharacterManager::getInstance()->getMyGender() == 0) {
        if (auto* closet = dynamic_cast<engine::ui::Button*>(layout_->seekWidgetByTag(kClosetButton))) {
            closet->loadTextures("userinterface/home/myhome_clothe_boy_a.png",
                                 "userinterface/home/myhome_clothe_boy_b.png", "");
        }
    }
    // Both count bubbles sit on the home panel, 80 and 320 from its left edge. They start hidden
    // and appear when updateBoardBubble() or updateMsgBubble() finds a count of at least 1. The
    // panel is laid out again at the end because its children have changed.
    if (engine::ui::Widget* home = layout_->seekWidgetByTag(kHomePanel)) {
        boardBubble_ = BubbleLayer::create();
        msgBubble_ = BubbleLayer::create();
        const std::pair<BubbleLayer*, float> bubbles[] = {{boardBubble_, 80}, {msgBubble_, 320}};
        for (const auto& [bubble, left] : bubbles) {
            if (!bubble) continue;
            bubble->setLayoutParameter({engine::ui::Align::TopLeft, {left, 2, 0, 0}});
            bubble->setVisible(false);
            home->addChild(bubble, 5);
        }
        if (auto* relative = dynamic_cast<engine::ui::Layout*>(home)) relative->requestDoLayout();
    }
}

// The closet is pushed, not swapped in, so this scene stays on the stack below it. On the way back
// onEnter() runs again on the same object and refreshes the player's dress.
void MyRoomScene::openCloset()
{
    restoreAllCharaterState();
    if (engine::Scene* closet = screenHooks().createCloset()) engine::Director::getInstance()->pushScene(closet);
}

// Pushed like the closet; on the return onEnter() reloads the decorations from the manager, which
// is how edits made there reach this room.
void MyRoomScene::openDecorationEditor()
{
    restoreAllCharaterState();
    if (engine::Scene* editor = screenHooks().createDecorationEditor(false)) engine::Director::getInstance()->pushScene(editor);
}

// Shows at most one guide at a time and stops at the first step not marked as played. With nothing
// played, the first tap leads straight to the decoration guide, whose tap opens the editor; the
// closet guide follows when the room is entered again.
void MyRoomScene::checkIndex()
{
    if (!isMyRoom() || visitorMode() || guide_) return;
    using Kind = IndexGuideLayer::Kind;
    struct Step {
        Kind kind;
        int hiddenTag;   // what the guide stands in for while it shows
        bool opensMenu;
        std::function<void()> then;
    };
    const Step steps[] = {
        {Kind::IndexZhuangbaiLayer, kClosedMenuPanel, false, [this] { checkIndex(); }},
        {Kind::IndexZhuangbaiDecoLayer, kDecorateButton, true, [this] { openDecorationEditor(); }},
        {Kind::IndexZhuangbaiClosetLayer, kClosetButton, true, [this] { openCloset(); }},
        {Kind::IndexRoomRandomLayer, kKnockButton, false, [this] { knock(); }},
        {Kind::IndexRoomCheckInLayer, kCheckInButton, false, [this] { openCheckIn(); }},
    };
    for (const Step& step : steps) {
        if (IndexGuideLayer::isPlayed(step.kind)) continue;
        const bool male = CharacterManager::getInstance()->getMyGender() == 0;
        IndexGuideLayer* guide = IndexGuideLayer::create(step.kind, male);
        // The step is not marked as played here, so a guide that could not be created is tried
        // again on the next call.
        if (!guide) return;
        guide_ = guide;
        if (step.opensMenu) openMenu();
        setPanelVisible(step.hiddenTag, false);
        // The tap comes long after this function has returned and the local steps array is gone,
        // so the callback gets its own copies instead of a reference to the step.
        const Kind kind = step.kind;
        const int hidden = step.hiddenTag;
        std::function<void()> then = step.then;
        // The order matters for the first step, whose follow-up is checkIndex() itself. Were the
        // step not marked first, the same guide would come up again; were guide_ still set, the
        // call would return without showing the next one.
        guide->setTapCallback([this, kind, hidden, then] {
            IndexGuideLayer::setPlayed(kind);
            setPanelVisible(hidden, true);
            if (guide_) {
                guide_->removeFromParent();
                guide_ = nullptr;
            }
            then();
        });
        addChild(guide, 900);
        return;
    }
}

// Tolerates a missing layout and an unknown tag, both without effect, so callers need no checks of
// their own.
void MyRoomScene::setPanelVisible(int tag, bool visible)
{
    if (engine::ui::Widget* panel = layout_ ? layout_->seekWidgetByTag(tag) : nullptr) panel->setVisible(visible);
}

// Covers just the two buttons that lead to another room: the way home and the random visit. Needs
// a loaded layout.
void MyRoomScene::setButtonsEnabled(bool enabled)
{
    for (int tag : {kMyRoomButton, kKnockButton}) {
        if (engine::ui::Widget* button = layout_->seekWidgetByTag(tag)) button->setEnabled(enabled);
    }
}

void MyRoomScene::openMenu()
{
    setPanelVisible(kOpenMenuPanel, true);
    setPanelVisible(kClosedMenuPanel, false);
    if (pointsPop_) {
        pointsPop_->removeFromParent();
        pointsPop_ = nullptr;
    }
}

// Runs on every entry and on every tap in the room, so it must be harmless when the menu is
// already closed. The closed-menu panel comes back only where isMyRoom() holds, since initScene()
// hides it in somebody else's room.
void MyRoomScene::closeMenu()
{
    setPanelVisible(kOpenMenuPanel, false);
    if (isMyRoom()) setPanelVisible(kClosedMenuPanel, true);
    if (pointsPop_) {
        pointsPop_->removeFromParent();
        pointsPop_ = nullptr;
    }
}

// Opens the pop, or closes it when one is open; pointsPop_ tells which.
void MyRoomScene::togglePointsPop()
{
    if (pointsPop_) {
        pointsPop_->removeFromParent();
        pointsPop_ = nullptr;
        return;
    }
    pointsPop_ = UserLayerPop::create();
    if (!pointsPop_ || !userLayer_) return;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Placed below the user card, whose top is 12 under the screen's edge. With a visible height
    // of 640 and a card 100 high, y is 640 - 112 - 272 = 256.
    pointsPop_->setPosition(18, visible.height - (userLayer_->getContentSize().height + 12) - 272);
    // The pop is closed by the same toggle before the gift boxes open, so it doesn't stay behind
    // them.
    pointsPop_->addPresentTouchEvent([this] {
        togglePointsPop();
        openGiftBoxes();
    });
    addChild(pointsPop_, kPointsPopZOrder);
}

// Moves work to the main thread. The reference held by the queued function keeps the scene alive
// until it has run, and the test inside decides whether the work is still wanted.
void MyRoomScene::later(std::function<void()> work)
{
    engine::RefPtr<MyRoomScene> self = this;
    engine::runOnMainThread([self, work = std::move(work)] {
        // An answer that comes after the scene went must not touch it.
        if (self->leaving_ || !self->isRunning()) return;
        work();
    });
}

// Registers a listener once: with one already held the call does nothing and the earlier handler
// stays. The status is read while the event is being delivered, so only a number travels to the
// main thread. An event without data counts as -1, which handlers testing for 0 treat as a
// failure.
void MyRoomScene::subscribe(engine::RefPtr<engine::EventListenerCustom>& listener, const char* event,
                            std::function<void(int status)> onMain)
{
    if (listener) return;
    listener = engine::EventListenerCustom::create(event, [this, onMain](engine::EventCustom* custom) {
        const auto* info = static_cast<const ResponseInfo*>(custom->getUserData());
        const int status = info ? info->result : -1;
        later([onMain, status] { onMain(status); });
    });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener.get(), 1);
}

// Registration with a fixed priority names no node, so the listeners have to be taken off here.
// Clearing each pointer lets subscribe() register again on the next entry and makes a second call
// harmless.
void MyRoomScene::removeListeners()
{
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    for (auto* listener : {&wealthListener_, &msgNumListener_, &noteUpdateListener_, &boardNumListener_,
                           &hotUserListener_, &roleNoteListener_, &taskRewardListener_, &taskLoadListener_}) {
        if (*listener && dispatcher) dispatcher->removeEventListener(listener->get());
        *listener = nullptr;
    }
}

engine::Vec2 MyRoomScene::tileOf(Character* avatar) const
{
    return actions_->tileAt(avatar->getPosition(), true);
}

// Tag 0 marks a free tile. For an occupied one the nearest free tile is taken; if none is found,
// the avatar keeps its position and the caller gets false.
bool MyRoomScene::placeAvatar(Character* avatar, const engine::Vec2& tile)
{
    engine::Vec2 at = tile;
    if (getTileMapTag(tile, true) != 0) {
        bool found = false;
        at = getClosetEmptyTileXY(tile, {0, 0}, found);
        if (!found) return false;
    }
    // The half tile puts the avatar in the middle: on tile (12, 22) it stands at the point of
    // (12.5, 22.5), while its tile origin stays (12, 22).
    avatar->setPosition(actions_->pointOfTile(at + engine::Vec2(0.5f, 0.5f)));
    avatar->setObjectTileOrigin(at);
    return true;
}

// Runs on the first entry and again whenever a pushed scene is left. Decorations are reloaded
// before the player is placed, because placeAvatar() asks the map which tiles are free.
void MyRoomScene::onEnter()
{
    ScrollMapScene::onEnter();
    engine::log("MyRoomScene: enter, room of user %lld", static_cast<long long>(roomOwner()));
    leaving_ = false;
    if (IsometricScene* room = getIsometricScene()) room->reloadData(DecorationManager::getInstance()->getRoomItems());
    closeMenu();
    if (player_) {
        player_->refreshDress();
        // The first entry puts the player on the fixed start tile (12, 22). Later entries start
        // from the tile it already stands on, moving it only if that tile is now occupied.
        const engine::Vec2 tile = keepPosition_ ? engine::Vec2(kFirstTileX, kFirstTileY) : tileOf(player_.get());
        keepPosition_ = false;
        placeAvatar(player_.get(), tile);
        actions_->updateZOrder();
    }
}

// Listeners are set up here on each entry, as leaving has removed them, and before the matching
// request goes out, so that a quick answer finds its listener. A visitor gets neither the counts
// nor a change of music.
void MyRoomScene::onEnterTransitionDidFinish()
{
    ScrollMapScene::onEnterTransitionDidFinish();
    SocketProxy* proxy = SocketProxy::getInstance();
    if (isMyRoom() && !visitorMode()) {
        subscribe(wealthListener_, EVENT_WEALTH_LOAD, [this](int status) {
            if (status == 0) updateMoneyLabel();
        });
        subscribe(msgNumListener_, EVENT_NEW_MSG_NUM, [this](int status) {
            if (status == 0) updateMsgBubble();
        });
        subscribe(noteUpdateListener_, EVENT_UPDATE_ROLE_NOTE, [this](int status) {
            if (status == 0) updateMoneyLabel();
        });
        // A refused request leaves the bubble hidden, as a failed one does.
        if (!proxy->newMsgNum(ownId())) engine::log("MyRoomScene: new-message count not sent");
        AudioEngine::getInstance()->playSelfRoomBackgroundMusic();
    } else if (!isMyRoom()) {
        AudioEngine::getInstance()->playFriendRoomBackgroundMusic();
    }
    if (!visitorMode()) {
        subscribe(boardNumListener_, EVENT_NEW_BOARD_NUM, [this](int status) {
            if (status == 0) updateBoardBubble();
        });
        if (!proxy->newBoardNum(roomOwner())) engine::log("MyRoomScene: new-note count not sent");
    }
    loadTaskOnline();
    addFriendToRoom();
    showUserLayer();
    checkIndex();
    checkAppVersionOK();
}

// The leaving mark comes first so that answers already queued by later() are dropped. The card is
// only hidden; showUserLayer() brings the same one back on the next entry.
void MyRoomScene::onExitTransitionDidStart()
{
    leaving_ = true;
    if (userLayer_) userLayer_->setVisible(false);
    removeListeners();
    removeCharacterRelated();
    // Starts and stops of the z-order update are counted, so one stop may not be enough: a count
    // of 2 takes two rounds before nothing keeps updating.
    if (actions_) {
        while (actions_->getZOrderUpdateCount() > 0) actions_->stopUpdateZOrder();
    }
    ScrollMapScene::onExitTransitionDidStart();
}

// Repeats the mark and the removal of listeners so that they hold however the scene is taken down;
// both can run twice without effect.
void MyRoomScene::onExit()
{
    leaving_ = true;
    removeListeners();
    if (userLayer_) userLayer_->stopPresentShineAnimation();
    ScrollMapScene::onExit();
}

// Shows the user's own points. A guest card is skipped, so in somebody else's room the card keeps
// the owner's data and the points appear in the visit panel's text only.
void MyRoomScene::updateMoneyLabel()
{
    const std::string points = std::to_string(CharacterManager::getInstance()->getPoints());
    if (userLayer_ && !userLayer_->isGuest()) {
        userLayer_->setGold(points);
        userLayer_->setNeedsLayout();
    }
    if (auto* text = dynamic_cast<engine::ui::Text*>(layout_->seekWidgetByTag(kPointsText))) text->setString(points);
}

// A count of 0 hides the bubble and 3 shows it with "3". Outside the own room nothing changes.
void MyRoomScene::updateMsgBubble()
{
    if (!isMyRoom() || !msgBubble_) return;
    const int count = CharacterManager::getInstance()->getNewMessageCount();
    msgBubble_->setVisible(count >= 1);
    msgBubble_->setNumber(std::to_string(count));
}

void MyRoomScene::updateBoardBubble()
{
    if (!isMyRoom() || !boardBubble_) return;
    const int count = RoleBoardManager::getInstance()->getNewCount();
    boardBubble_->setVisible(count >= 1);
    boardBubble_->setNumber(BubbleLayer::boardText(count));
}

// The card is built once per scene object. Later entries only make it visible again, so its points
// are kept current by updateMoneyLabel().
void MyRoomScene::showUserLayer()
{
    if (userLayer_) {
        userLayer_->setVisible(true);
        return;
    }
    userLayer_ = UserLayer::create();
    if (!userLayer_) return;
    CharacterManager* characters = CharacterManager::getInstance();
    UserAccount* account = UserAccount::getInstance();
    if (visitorMode()) {
        userLayer_->setGuestState(true);
        userLayer_->setUserIconTouchEnabled(true);
        userLayer_->setName(kTextNotLoggedIn);
    } else if (isMyRoom()) {
        userLayer_->setGuestState(false);
        userLayer_->setUserIconTouchEnabled(true);
        userLayer_->setUserHeadIcon(UserAccount::generateKessaUserIcon(account->getAccountNumber(), 100));
        // The name from the login comes first; the role's nickname steps in when that is empty.
        std::string name = account->getLoginExtra();
        if (name.empty()) name = characters->getRoleInfo(ownId()).nickname;
        userLayer_->setName(shownName(name));
        userLayer_->setGold(std::to_string(characters->getPoints()));
    } else {
        userLayer_->setGuestState(true);
        userLayer_->setUserIconTouchEnabled(false);
        FriendManager* friends = FriendManager::getInstance();
        const int64_t owner = roomOwner();
        // For a friend the picture and name come from the friend manager, for anybody else from
        // the owner's role info.
        if (friends->isMyFriend(owner)) {
            userLayer_->setUserHeadIcon(friends->getFriendAvatar(owner));
            userLayer_->setName(friends->getFriendName(owner));
        } else {
            const KessaHouse::Protocol_RoleInfo role = characters->getRoleInfo(owner);
            userLayer_->setUserHeadIcon(role.extra);
            userLayer_->setName(role.nickname);
        }
    }
    userLayer_->setNeedsLayout();
    userLayer_->addUserIconTouchEvent([this] { onSettings(); });
    userLayer_->addGoldIconTouchEvent([this] { togglePointsPop(); });
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // Anchored at its top left corner, so the position is that corner: 18 from the left and 12
    // below the top, whatever the card's height.
    userLayer_->setAnchorPoint({0, 1});
    userLayer_->setPosition(18, visible.height - 12);
    addChild(userLayer_, 15);
    // The threshold itself counts: 500 points start the shine, 499 don't.
    if (isMyRoom() && !visitorMode() && characters->getPoints() >= kGiftShinePoints) {
        userLayer_->displayPresentShineAnimation();
    }
}

// Two marks limit the check: versionChecked_ to one run per scene object, the stored kHasChecked
// to one dialog across launches.
void MyRoomScene::checkAppVersionOK()
{
    if (!isMyRoom() || versionChecked_) return;
    versionChecked_ = true;
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    if (settings->getBoolForKey(kHasChecked, false)) return;
    // A key that was never stored reads as true, so the dialog appears only if at least one of the
    // two has been stored as false.
    if (settings->getBoolForKey(kDecorationOK, true) && settings->getBoolForKey(kRoleOK, true)) return;
    DialogLayer* dialog = DialogLayer::createDialog(true, true);
    if (!dialog) return;
    dialog->setContentText(kVersionText);
    dialog->setDoneButtonText("欣然前往");
    dialog->setCancelButtonText("安于现状");
    dialog->operateButtonListener([dialog] {
        dialog->dismiss();
        engine::log("MyRoomScene: the update page is opened by the settings' version check");
    });
    dialog->closeButtonListener([dialog] { dialog->dismiss(); });
    addChild(dialog, 10000);
    // Stored once the dialog is up, whichever button is pressed later. If no dialog could be
    // created, the key stays unset and a new scene object can try again.
    settings->setBoolForKey(kHasChecked, true);
}

// Puts the owner's avatar into somebody else's room. owner_ is set only after a tile was found, so
// a failed attempt leaves it null and the next entry tries again.
void MyRoomScene::addFriendToRoom()
{
    if (isMyRoom() || owner_) return;
    Character* owner = CharacterManager::getInstance()->getCharacterByID(roomOwner(), "guest");
    if (!owner) return;
    owner->setObjectTileSize({1, 1});
    if (!placeAvatar(owner, {kOwnerTileX, kOwnerTileY})) {
        engine::log("MyRoomScene: no free tile for the owner's avatar");
        return;
    }
    owner_ = owner;
    addChildToObjects(owner);
    actions_->updateZOrder();
    CharacterAI* ai = CharacterAI::getInstance();
    // The AI is a shared instance that now holds a callback into this scene;
    // removeCharacterRelated() destroys it while owner_ is set, so the callback doesn't outlive
    // the room.
    ai->setWalkStart([this] {
        if (actions_) actions_->setWalkCallback();
    });
    ai->addCharacter(owner);
    ai->startAction();
}

// Brings the avatars to rest but leaves them in the room. It can run several times for one
// departure, for instance from knock(), loadRoomOf() and the exit, so each step must bear
// repetition.
void MyRoomScene::removeCharacterRelated()
{
    stopTaskScript();
    if (actions_) actions_->restoreAllCharaterState();
    for (Character* avatar : {player_.get(), owner_.get()}) {
        if (!avatar) continue;
        avatar->removeTheKessaBubble(0);
        avatar->stopAllActions();
    }
    if (owner_) CharacterAI::destroyInstance();
}

void MyRoomScene::restoreAllCharaterState()
{
    if (actions_) actions_->restoreAllCharaterState();
}

void MyRoomScene::startUpdateZOrder()
{
    if (actions_) actions_->startUpdateZOrder();
}

void MyRoomScene::stopUpdateZOrder()
{
    if (actions_) actions_->stopUpdateZOrder();
}

// State 0 is idle, 1 waits for the answer, 2 has it. An answer of status 0 with user 42 goes 0, 1,
// 2 and enters room 42, staying at 2 since the scene is being replaced. With user 0 or another
// status it shows the toast, returns to 0 and enables the buttons.
void MyRoomScene::knock()
{
    if (randomVisitState_ != 0) return;
    setButtonsEnabled(false);
    randomVisitState_ = 1;
    subscribe(hotUserListener_, EVENT_GET_HOT_USER, [this](int status) {
        // The listener stays registered between knocks, so an event arriving when no visit is
        // waiting must be ignored.
        if (randomVisitState_ != 1) return;
        randomVisitState_ = 2;
        const int64_t hot = FriendManager::getInstance()->getHotUserID();
        if (status == 0 && hot > 0) {
            enterRoom(hot, false);
            return;
        }
        Toast::displayToast(kRandomVisitFailed, getParent(), 1);
        randomVisitState_ = 0;
        setButtonsEnabled(true);
    });
    removeCharacterRelated();
    // A request that can't be sent will bring no answer, so the state and the buttons are reset
    // here as well.
    if (!SocketProxy::getInstance()->getHotUser(ownId())) {
        Toast::displayToast(kRandomVisitFailed, getParent(), 1);
        randomVisitState_ = 0;
        setButtonsEnabled(true);
    }
}

void MyRoomScene::enterRoom(int64_t uid, bool)
{
    loadRoomOf(uid, uid != ownId());
}

// An ID of 0 or less leaves the current room as it is. Otherwise tasks and avatars are stopped
// before the old owner's model is dropped and the scene is replaced.
void MyRoomScene::loadRoomOf(int64_t uid, bool loadHost)
{
    if (uid <= 0) return;
    removeCharacterRelated();
    leaveTasks();
    // Read before setRoomOwnerID() overwrites it. The own model is kept, as the own avatar is
    // needed in every room.
    const int64_t current = roomOwner();
    if (current > 0 && current != ownId()) CharacterManager::getInstance()->removeCharacterModel(current);
    FriendManager::getInstance()->setRoomOwnerID(uid);
    RoomLoadConfig config(uid);
    config.loadRoom = true;
    config.loadHost = loadHost;
    // Set before the transition starts, so queued answers can't act on a room already being left.
    leaving_ = true;
    engine::Director::getInstance()->replaceScene(
        engine::TransitionCrossFade::create(kTransition, RoomLoadScene::createScene(config)));
}

// A tap closes the menu even while a timed task step blocks the rest. Then the topmost claim wins:
// a task bubble on the decoration, the decoration itself, and only on bare floor a walk, with the
// point converted to the objects layer's space.
void MyRoomScene::scrollLayerClicked(const engine::Vec2& screenPoint, const engine::Vec2&)
{
    closeMenu();
    if (!allowRoomTap()) return;
    IsometricScene* room = getIsometricScene();
    if (!room) return;
    if (DecorationSprite* sprite = room->getSpriteAt(screenPoint, false)) {
        if (tapTaskBubbleOn(sprite)) return;
        onDecorationSpriteClicked(sprite, screenPoint);
        return;
    }
    if (player_ && room->getObjectsLayer()) actions_->walkPlayerTo(room->getObjectsLayer()->convertToNodeSpace(screenPoint));
}

void MyRoomScene::onDecorationSpriteClicked(DecorationSprite* sprite, const engine::Vec2& point)
{
    if (actions_ && player_) actions_->onDecorationSpriteClicked(sprite, point);
}
