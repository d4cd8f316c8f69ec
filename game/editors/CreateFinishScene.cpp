// The closing screen: the pop-up finish button, the lights, the create and the way into the room.
#include "game/editors/CreateFinishScene.h"

#include "engine/actions/IntervalActions.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/EventNames.h"
#include "game/app/Toast.h"
#include "game/app/UserAccount.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterManager.h"
#include "game/editors/RoleName.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/RoomLoadConfig.h"
#include "game/scenes/RoomLoadScene.h"

namespace {

// Shows the player's avatar among swinging lights and, on a tap of either button, sends the new
// role to the server and moves on to loading the room. goToNextScene sends the record, and the
// answer event reaches createRoleCallback. Success leads to enterRoom; any other result makes
// checkStoredRole ask whether the role exists after all, and failed() reopens the buttons.
// sending_ marks a request still waiting for its outcome, while leaving_ makes later() drop work
// for a screen that is going away.
constexpr float kAvatarY = 20;
constexpr float kFadeSeconds = 0.5f;
constexpr float kFirstScale = 0.01f;
constexpr int kPictureSize = 100;
// The order is shared with lights_, which init fills by walking this array: tag 726 at index 2
// belongs to lights_[2].
const int kLightTags[] = {728, 723, 726, 724, 727, 725};

struct Swing {
    int tag;
    float first;
    float second;
    float seconds;
};
// 726 is the base and does not move.
const Swing kSwings[] = {
    {723, 15, -15, 0.96f}, {728, 15, -15, 0.96f}, {725, -20, 20, 1.06f}, {727, -20, 20, 1.06f}, {724, -4, 4, 0.66f},
};

// Cache keys dropped when the screen exits. A picture missing from this list is not removed by
// clearUICache.
const char* const kScreenPictures[] = {
    "userinterface/create/creat01_bg.png",
    "userinterface/create/creat01_ground.png",
    "userinterface/create/creat01_bgstaff_1.png",
    "userinterface/create/creat01_bgstaff_3.png",
    "userinterface/create/creat01_bgstaff_2.png",
    "userinterface/create/creat01_text.png",
    "userinterface/create/creat01_title.png",
    "userinterface/create/creat_title_bglight.png",
    "userinterface/create/qiandao_submit_a.png",
    "userinterface/create/qiandao_submit_b.png",
    "userinterface/create/n_boy_sample.png",
    "userinterface/create/n_girl_sample.png",
    "userinterface/back_a.png",
    "userinterface/back_b.png",
    "userinterface/create/creat02_random_a.png",
    "userinterface/create/creat02_random_b.png",
    "userinterface/create/creat02_personality_a.png",
    "userinterface/create/creat02_personality_b.png",
    "userinterface/create/creat03_title.png",
    "userinterface/closet/myclothe_save_a.png",
    "userinterface/closet/myclothe_save_b.png",
    "userinterface/create/creat03_ground_shadow.png",
    "userinterface/closet/myclothe_menubar.png",
    "userinterface/closet/myclothe_board.png",
    "userinterface/create/creat04_title.png",
    "userinterface/create/creat04_text.png",
    "userinterface/create/creat04_light_left.png",
    "userinterface/create/creat04_light_base.png",
    "userinterface/create/creat04_light_mid.png",
    "userinterface/create/creat04_light_right.png",
    "userinterface/create/creat04_house.png",
};

// Takes the member by reference and empties it, so a null pointer means "not registered" elsewhere
// and a second call does nothing.
void removeListener(engine::RefPtr<engine::EventListenerCustom>& listener)
{
    if (!listener) return;
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener.get());
    listener.reset();
}

} // namespace

// The record is handed over before the layer joins a scene, so it is in place before any button
// can be tapped. Returns null when the layout cannot be built.
engine::Scene* CreateFinishScene::createSceneWithRoleInfo(const KessaHouse::Protocol_RoleInfo& record)
{
    CreateFinishScene* layer = create();
    if (!layer) return nullptr;
    layer->setRoleInfo(record);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

// A layer whose init fails was never given to the autorelease pool, so it is deleted directly
// here.
CreateFinishScene* CreateFinishScene::create()
{
    auto* layer = new CreateFinishScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    engine::log("CreateFinishScene: %s could not be built", kLayoutFile);
    return nullptr;
}

CreateFinishScene* CreateFinishScene::fromScene(engine::Scene* scene)
{
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<CreateFinishScene*>(child)) return layer;
    }
    return nullptr;
}

// Both listeners capture this and have a fixed priority, so they are not tied to the node's life.
// Left registered, they would call into a destroyed layer.
CreateFinishScene::~CreateFinishScene()
{
    removeListener(createListener_);
    removeListener(loadListener_);
}

// Fails only when the base layer or the layout file fails. A missing widget is logged and left
// null, which is why the other methods test these members before use.
bool CreateFinishScene::init()
{
    if (!engine::Layer::init()) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile(kLayoutFile, visible);
    if (!root) return false;
    addChild(root);
    // A null parent gives null without a log line, so one missing panel is reported once and not
    // again for its children.
    auto find = [](engine::ui::Widget* parent, int tag) -> engine::ui::Widget* {
        engine::ui::Widget* widget = parent ? parent->seekWidgetByTag(tag) : nullptr;
        if (!widget && parent) engine::log("CreateFinishScene: %s has no tag %d", kLayoutFile, tag);
        return widget;
    };
    engine::ui::Widget* node = find(root, kNodeTag);
    if (!node) return true;
    engine::ui::Widget* buttons = find(node, kButtonPanelTag);
    finish_ = dynamic_cast<engine::ui::Button*>(find(buttons, kFinishTag));
    house_ = dynamic_cast<engine::ui::Button*>(find(buttons, kHouseTag));
    for (engine::ui::Button* button : {finish_, house_}) {
        if (!button) continue;
        button->setPressedActionEnabled(true);
        button->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
            if (type == engine::ui::Widget::TouchEventType::ENDED) doneButtonClicked();
        });
    }
    if (finish_) finish_->setScale(kFirstScale);
    engine::ui::Widget* lights = find(node, kLightPanelTag);
    // Missing lights are stored as null as well; skipping them would shift the later entries away
    // from their tags in kLightTags.
    for (int tag : kLightTags) lights_.push_back(find(lights, tag));
    stand_ = find(lights, kStandTag);
    return true;
}

void CreateFinishScene::onEnter()
{
    engine::Layer::onEnter();
    // The screen can be entered again after onExit set this flag, and later() would otherwise keep
    // discarding answers.
    leaving_ = false;
    if (!firstEntry_) return;
    // firstEntry_ stays true until the transition has finished, so an entry repeated before then
    // must remove the avatar of the previous one.
    if (avatar_) avatar_->removeFromParent();
    avatar_ = CharacterManager::getInstance()->getMyself("shop");
    if (!avatar_) return;
    if (stand_) {
        // Position within the stand: a stand 200 wide puts the avatar at x 100, 20 above its lower
        // edge.
        avatar_->setPosition(stand_->getContentSize().width / 2, kAvatarY);
        stand_->addChild(avatar_);
    } else {
        addChild(avatar_);
    }
}

void CreateFinishScene::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    if (firstEntry_) {
        firstEntry_ = false;
        if (!createListener_) {
            // An event without user data counts as result -1, a failure. The listener stays
            // registered across onExit, so answers can also arrive off screen; sending_ and
            // later() filter those.
            createListener_ = engine::EventListenerCustom::create(EVENT_ROLE_CREATE, [this](engine::EventCustom* event) {
                const auto* info = static_cast<const ResponseInfo*>(event->getUserData());
                createRoleCallback(info ? info->result : -1);
            });
            engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
                createListener_.get(), 1);
        }
        if (finish_) {
            // Grows the button from the 0.01 set in init to 1.1, dips to 0.9 and settles at 1.0,
            // in 0.44 seconds altogether.
            finish_->runAction(engine::Sequence::create(engine::ScaleTo::create(0.22f, 1.1f),
                                                        engine::ScaleTo::create(0.11f, 0.9f),
                                                        engine::ScaleTo::create(0.11f, 1.0f)));
        }
    }
    // Outside the first-entry block because onExit stops the lights, so a return to the screen has
    // to start them again.
    startLightAnimation();
}

void CreateFinishScene::onExit()
{
    leaving_ = true;
    stopLightAnimation();
    clearUICache();
    engine::Layer::onExit();
}

void CreateFinishScene::startLightAnimation()
{
    for (const Swing& swing : kSwings) {
        engine::Node* light = nullptr;
        for (std::size_t i = 0; i < lights_.size(); ++i) {
            if (kLightTags[i] == swing.tag) light = lights_[i];
        }
        if (!light) continue;
        // Clears a swing that is still running, so repeated starts do not leave two rotations
        // competing for the same light.
        light->stopAllActions();
        light->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::RotateTo::create(swing.seconds, swing.first), engine::RotateTo::create(swing.seconds, swing.second))));
    }
}

void CreateFinishScene::stopLightAnimation()
{
    for (engine::ui::Widget* light : lights_) {
        if (light) light->stopAllActions();
    }
}

void CreateFinishScene::clearUICache()
{
    for (const char* picture : kScreenPictures) engine::TextureCache::getInstance().removeTextureForKey(picture);
}

void CreateFinishScene::doneButtonClicked()
{
    goToNextScene();
}

void CreateFinishScene::setButtonsEnabled(bool enabled)
{
    for (engine::ui::Button* button : {finish_, house_}) {
        if (button) button->setEnabled(enabled);
    }
}

void CreateFinishScene::goToNextScene()
{
    // A second tap while the first create waits would only be refused as a second role.
    if (sending_) return;
    UserAccount* account = UserAccount::getInstance();
    record_.finery.clear();
    record_.nickname = role::cleanRoleName(account->getLoginExtra());
    record_.extra = UserAccount::generateKessaUserIcon(account->getAccountNumber(), kPictureSize);
    // Set before the call, because createRoleCallback ignores an answer that finds this flag
    // false.
    sending_ = true;
    setButtonsEnabled(false);
    // A refused send brings no answer to wait for, so the buttons are reopened right here.
    if (!SocketProxy::getInstance()->createRole(record_)) {
        engine::log("CreateFinishScene: the role could not be sent");
        failed();
    }
}

void CreateFinishScene::later(std::function<void()> work)
{
    // Holds the layer until the work has run, which keeps the plain this captured inside work
    // valid.
    engine::RefPtr<CreateFinishScene> self = this;
    engine::runOnMainThread([self, work = std::move(work)] {
        // An answer after the screen was replaced must not touch it.
        if (self->leaving_ || !self->isRunning()) return;
        work();
    });
}

void CreateFinishScene::createRoleCallback(int result)
{
    engine::log("\n%s[%#010lx]\n", "CreateFinishScene::createRoleCallback", reinterpret_cast<unsigned long>(this));
    // Decided when the answer comes: one that arrives while this screen sends nothing is not
    // its answer, even if a send starts before the continuation runs.
    if (!sending_) return;
    later([this, result] {
        // Tested again because the state may change in between: with two answers queued, the first
        // enters the room and clears sending_, and the second stops here.
        if (!sending_) return;
        if (result == 0) {
            enterRoom();
            return;
        }
        // The role may be stored although its answer was lost: ask once before giving up.
        checkStoredRole();
    });
}

void CreateFinishScene::checkStoredRole()
{
    // A further failed answer can start this check again; dropping the earlier listener leaves one
    // load listener at most.
    removeListener(loadListener_);
    loadListener_ = engine::EventListenerCustom::create(EVENT_ROLE_LOAD, [this](engine::EventCustom* event) {
        if (!sending_) return;
        const auto* info = static_cast<const ResponseInfo*>(event->getUserData());
        const int result = info ? info->result : -1;
        later([this, result] {
            // With two load events queued, the first continuation removes the listener and the
            // second finds it null. Removing it on this later turn also avoids taking it away
            // while its own callback runs.
            if (!sending_ || !loadListener_) return;
            removeListener(loadListener_);
            if (result != 0) {
                failed();
                return;
            }
            CharacterManager::getInstance()->setHasRole(true);
            enterRoom();
        });
    });
    // Registered before the request goes out, so that even an immediate answer is heard.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(loadListener_.get(), 1);
    // Prefers the known own id; if that is 0 or negative, the uid in the record is asked for
    // instead.
    const int64_t ownId = CharacterManager::getInstance()->getOwnUserId();
    if (!SocketProxy::getInstance()->loadRole(ownId > 0 ? ownId : record_.uid)) {
        removeListener(loadListener_);
        failed();
    }
}

// Clearing sending_ is what allows another try, since goToNextScene returns at once while it is
// set.
void CreateFinishScene::failed()
{
    sending_ = false;
    setButtonsEnabled(true);
    Toast::displayToast(kFailureText, this, 1);
}

void CreateFinishScene::enterRoom()
{
    sending_ = false;
    // Set ahead of the scene change, so continuations still queued are dropped even before onExit
    // runs.
    leaving_ = true;
    CharacterManager::getInstance()->setOwnUserId(record_.uid);
    RoomLoadConfig config(record_.uid);
    config.checkResList = true;
    engine::Scene* loading = RoomLoadScene::createScene(config);
    engine::Director* director = engine::Director::getInstance();
    // Unwinds to the root first and then replaces that root, so no earlier screen remains beneath
    // the room. If no loading scene could be made, the player ends up on the root scene.
    director->popToRootScene();
    if (loading) director->replaceScene(engine::TransitionCrossFade::create(kFadeSeconds, loading));
}
