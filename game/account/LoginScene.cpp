// The login screen's steps: sign-in through the host, the game user ID, the version check, the way in.
#include "game/account/LoginScene.h"

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/TextField.h"
#include "game/account/RefreshCodeDialogLayer.h"
#include "game/account/SystemInfo.h"
#include "game/app/ActivityIndicator.h"
#include "game/app/DialogLayer.h"
#include "game/app/EventNames.h"
#include "game/app/ScreenHooks.h"
#include "game/app/SettingsKeys.h"
#include "game/app/Toast.h"
#include "game/app/UserAccount.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/RoleBoardManager.h"
#include "game/scenes/RoomLoadScene.h"
#include "host/HostServices.h"

#include <cstdint>

namespace {

// Takes the player from the start buttons to the room loading scene. onPlay asks the host for a
// login, onUserLogin reads its status and requests the user ID, and onGetUid opens the game, or
// waits for onUpdateInfo when the update code is still -1. A visitor skips these steps. Answers
// arrive as dispatcher events between onEnter and onExit, and their work mostly goes through
// later(), which drops it once the screen is leaving. checkVersion stands before both play and the
// way into the game.
constexpr const char* kLoginFailed = "登录失败";
constexpr const char* kGuideKeys[] = {IndexZhuangbaiLayerIsPlayed,  IndexZhuangbaiDecoLayerIsPlayed,
                                      IndexZhuangbaiClosetLayerIsPlayed, IndexRoomRandomLayerIsPlayed,
                                      IndexRoomCheckInLayerIsPlayed, IndexDecoAddLayerIsPlayed};

// Sets the stored flags of the guides as if they had been played, for players who already have a
// role and for visitors.
void markGuidesShown()
{
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    for (const char* key : kGuideKeys) settings->setBoolForKey(key, true);
}

void replaceWith(engine::Scene* scene)
{
    // A scene that could not be created leaves the current one in place.
    if (!scene) return;
    engine::Director::getInstance()->replaceScene(engine::TransitionCrossFade::create(LoginScene::kTransition, scene));
}

engine::ui::Button* buttonIn(engine::ui::Widget* root, int tag)
{
    // A missing tag or a widget of another type gives nullptr, so callers must check the result.
    return dynamic_cast<engine::ui::Button*>(root->seekWidgetByTag(tag));
}

} // namespace

LoginWrapScene* LoginWrapScene::create()
{
    return engine::createAutoreleased<LoginWrapScene>();
}

engine::Scene* LoginScene::createScene()
{
    LoginWrapScene* scene = LoginWrapScene::create();
    // If the layer cannot be built, the wrapping scene is still returned, without a child.
    if (LoginScene* login = create()) scene->addChild(login);
    return scene;
}

LoginScene* LoginScene::create()
{
    auto* scene = new LoginScene();
    if (scene->init() && scene->initScene()) {
        scene->autorelease();
        return scene;
    }
    // Not autoreleased yet at this point, so a failed screen has to be deleted by hand.
    delete scene;
    return nullptr;
}

LoginScene::~LoginScene()
{
    // Covers a screen destroyed without onExit; after onExit the references are already null and
    // nothing happens.
    removeListeners();
}

bool LoginScene::initScene()
{
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    setContentSize(visible);
    layout_ = engine::ui::LayoutReader::widgetFromFile(kLayoutFile, visible);
    // The layout is the one thing the screen cannot do without. Widgets missing inside it only
    // lose their function, as each is checked before use.
    if (!layout_) {
        engine::log("LoginScene: %s could not be loaded", kLayoutFile);
        return false;
    }
    addChild(layout_);
    play_ = buttonIn(layout_, kPlayButton);
    visit_ = buttonIn(layout_, kVisitButton);
    panel_ = layout_->seekWidgetByTag(kPanel);
    account_ = dynamic_cast<engine::ui::TextField*>(layout_->seekWidgetByTag(kAccountField));
    password_ = dynamic_cast<engine::ui::TextField*>(layout_->seekWidgetByTag(kPasswordField));
    if (account_) account_->setPlaceHolder("请输入Mivo号码");
    if (password_) {
        password_->setPlaceHolder("请输入Mivo密码");
        password_->setPasswordEnabled(true);
    }
    if (panel_) panel_->setVisible(false);
    // The handlers hold a plain this because the buttons are children of the screen; a counted
    // reference would form a cycle and keep the screen alive for good.
    if (play_) play_->addClickEventListener([this](engine::Ref*) { onPlay(); });
    if (visit_) visit_->addClickEventListener([this](engine::Ref*) { onVisit(); });
    if (auto* login = buttonIn(layout_, kLoginButton)) login->addClickEventListener([this](engine::Ref*) { onLogin(); });
    if (auto* close = buttonIn(layout_, kClosePanelButton)) {
        close->addClickEventListener([this](engine::Ref*) { closePanel(); });
    }
    indicator_ = IndicatorLayer::create();
    if (indicator_) {
        indicator_->setHidenWhenStop(true);
        indicator_->setVisible(false);
        // Order 100 draws the indicator above the verification dialog, which is added at 50.
        addChild(indicator_, 100);
    }
    return true;
}

void LoginScene::later(std::function<void()> work)
{
    // The reference keeps the screen alive while the work is queued, which is why the work itself
    // may capture a plain this.
    engine::RefPtr<LoginScene> self = this;
    engine::runOnMainThread([self, work = std::move(work)] {
        // An answer that comes after the screen went must not touch it.
        if (self->leaving_ || !self->isRunning()) return;
        work();
    });
}

void LoginScene::listen(engine::RefPtr<engine::EventListenerCustom>& listener, const char* event,
                        std::function<void(engine::EventCustom*)> handler)
{
    // A listener that is already set stays as it is, so an event is not handled twice.
    // removeListeners must null the reference before the next onEnter can register again.
    if (listener) return;
    listener = engine::EventListenerCustom::create(event, std::move(handler));
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener.get(), 1);
}

void LoginScene::removeListeners()
{
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // Walks over pointers to the members, not copies, so that each member itself is set to null
    // after its removal.
    for (auto* listener : {&updateListener_, &loginListener_, &verifyListener_, &uidListener_, &fastLoginListener_,
                           &keyboardShowListener_, &keyboardHideListener_}) {
        if (*listener && dispatcher) dispatcher->removeEventListener(listener->get());
        *listener = nullptr;
    }
}

void LoginScene::onEnter()
{
    Layer::onEnter();
    engine::log("LoginScene: enter");
    // onExit sets this flag, and a screen entered again would otherwise drop every answer in
    // later().
    leaving_ = false;
    listen(updateListener_, EVENT_GET_UPDATE_INFO, [this](engine::EventCustom*) { later([this] { onUpdateInfo(); }); });
    // Not wrapped in later() here: onUserLogin takes the status during the event and queues only
    // what follows from it.
    listen(loginListener_, EVENT_USER_LOGIN, [this](engine::EventCustom*) { onUserLogin(); });
    listen(verifyListener_, EVENT_VERIFY_CODE, [this](engine::EventCustom* event) {
        const char* path = static_cast<const char*>(event->getUserData());
        // The event's data is read during the dispatch and copied, because the queued work runs
        // after the sender may have released it.
        std::string copy = path ? path : "";
        stopIndicator();
        later([this, copy] { onVerifyCode(copy); });
    });
    listen(uidListener_, EVENT_GET_UID, [this](engine::EventCustom* event) {
        const auto* info = static_cast<const ResponseInfo*>(event->getUserData());
        // An event without data becomes result -1, which onGetUid treats as a failed request.
        const int result = info ? info->result : -1, error = info ? info->errorCode : 0;
        later([this, result, error] { onGetUid(result, error); });
    });
    listen(fastLoginListener_, EVENT_KESSA_FAST_LOGIN, [this](engine::EventCustom* event) {
        // The number travels in the pointer value itself, so the user data must not be
        // dereferenced here; a null pointer reads as 0.
        const int result = static_cast<int>(reinterpret_cast<intptr_t>(event->getUserData()));
        if (result == 0) return; // the host goes on with the login
        later([this, result] { onFastLoginResult(result); });
    });
    listen(keyboardShowListener_, KEYBOARD_WILL_SHOW, [](engine::EventCustom*) {
        if (Toast::current()) Toast::dismiss();
    });
    listen(keyboardHideListener_, KEYBOARD_WILL_HIDE, [](engine::EventCustom*) {});

    // Clears what an earlier session left behind before a new login can fill it again: visitor
    // mode, friends, messages and the role board.
    CharacterManager* characters = CharacterManager::getInstance();
    characters->setVisitorMode(false);
    FriendManager::getInstance()->clear();
    characters->setMessages({});
    characters->setNewMessageCount(0);
    RoleBoardManager::getInstance()->clearRoleBoard();

    // A login that finished while no screen listened is handled now.
    if (UserAccount::getInstance()->hasLastLoginStatus()) {
        // Must come after the listeners are registered, since the event reaches onUserLogin
        // through loginListener_.
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_USER_LOGIN);
    }
}

void LoginScene::onEnterTransitionDidFinish()
{
    Layer::onEnterTransitionDidFinish();
    // Built once per stay on the screen; onExit drops the logo, so a later entry creates it again.
    if (!logo_) {
        engine::armature::ArmatureDataManager::getInstance().addArmatureFileInfo(kLogoExport);
        logo_ = engine::armature::Armature::create(kLogoArmature);
        if (logo_) {
            engine::ui::Widget* place = layout_->seekWidgetByTag(kLogoPlace);
            // Without its place in the layout the logo is positioned against the whole screen.
            engine::Node* parent = place ? static_cast<engine::Node*>(place) : this;
            // In a place of 300 by 200 the logo stands at x 150 and y 30, since 200 / 2 - 70 = 30.
            const engine::Size size = parent->getContentSize();
            // The export's origin sits between the words and the house above them; lowering it
            // centres the whole drawing in its place.
            logo_->setPosition(size.width / 2, size.height / 2 - kLogoOriginDrop);
            parent->addChild(logo_);
            if (logo_->getAnimation()) logo_->getAnimation()->playWithIndex(0);
        }
    }
    if (host::HostServices* services = host::services()) services->removeImgView();
}

void LoginScene::onExit()
{
    // Set first, so work already queued by later() is dropped even though its listener has done
    // its part.
    leaving_ = true;
    removeListeners();
    if (logo_) {
        // The armature leaves the tree before the export data it was created from is removed.
        logo_->removeFromParent();
        logo_ = nullptr;
        engine::armature::ArmatureDataManager::getInstance().removeArmatureFileInfo(kLogoExport);
    }
    engine::log("LoginScene: exit");
    Layer::onExit();
}

void LoginScene::setStartButtons(bool shown)
{
    for (engine::ui::Button* button : {play_, visit_}) {
        if (!button) continue;
        button->setVisible(shown);
        button->setEnabled(shown);
    }
}

void LoginScene::startIndicator()
{
    if (!indicator_) return;
    indicator_->setVisible(true);
    indicator_->startAnimating();
}

void LoginScene::stopIndicator()
{
    if (!indicator_) return;
    indicator_->stopAnimating();
    indicator_->setVisible(false);
}

void LoginScene::checkVersion(const std::function<void()>& next)
{
    SystemInfo* info = SystemInfo::getInstance();
    const int code = info->getUpdateCode();
    // Codes 1 and 2 hold the player back: next is not called, neither now nor after the dialog
    // closes, so the player has to start the step again. Every other code lets next run at once,
    // inside this call.
    if (code != 1 && code != 2) {
        next();
        return;
    }
    // The flag lives in the shared SystemInfo, so a second press or another caller does not stack
    // a second dialog. The leave callback clears it.
    if (info->isDialogShowing()) return;
    DialogLayer* dialog = DialogLayer::createDialog(false, true);
    if (!dialog) return;
    info->setDialogShowing(true);
    dialog->setContentText(info->getUpdateText());
    dialog->setDoneButtonText("确定");
    dialog->setLeaveCallback([] { SystemInfo::getInstance()->setDialogShowing(false); });
    // Code 1 only shows the text; with code 2 the button also passes the url to updateApp. Both
    // values are captured now, so the button acts on the same data as the text on display.
    const bool openUpdate = code == 2;
    const std::string url = info->getUpdateUrl();
    dialog->operateButtonListener([dialog, openUpdate, url] {
        dialog->dismiss();
        if (openUpdate) UserAccount::getInstance()->updateApp(url);
    });
    dialog->show();
}

void LoginScene::onPlay()
{
    checkVersion([this] {
        CharacterManager::getInstance()->setVisitorMode(false);
        host::HostServices* services = host::services();
        if (services && services->login()) {
            startIndicator(); // a saved session: the login event follows
            return;
        }
        // No saved session, so the host's fast login starts. The start buttons stay hidden until
        // onFastLoginResult or a failed onGetUid brings them back.
        UserAccount::getInstance()->kessaFastLogin();
        startIndicator();
        setStartButtons(false);
    });
}

void LoginScene::onFastLoginResult(int result)
{
    stopIndicator();
    host::HostServices* services = host::services();
    // The network is tested before the result, so a -1 without a network shows the network message
    // and not the cancelled one. With a network, any other result opens the account panel. The
    // listener has already filtered out 0.
    if (services && !services->isNetworkAvailable()) {
        Toast::displayToast("当前网络不可用", this, 1);
    } else if (result == -1) {
        Toast::displayToast("用户取消登录", this, 1);
    } else {
        showPanel();
    }
    // The play button hid the visit button too; without it visitor mode would be gone.
    setStartButtons(true);
}

void LoginScene::showPanel()
{
    if (panel_) panel_->setVisible(true);
}

void LoginScene::closePanel()
{
    if (panel_) panel_->setVisible(false);
    // The password is not kept on screen once the panel is gone.
    if (password_) password_->setString("");
}

void LoginScene::onLogin()
{
    // A missing account field counts as an empty one, and no request leaves without both values.
    // The answer comes back as the login event.
    const std::string account = account_ ? account_->getString() : std::string();
    if (account.empty()) {
        Toast::displayToast("请输入帐号", this, 1);
        return;
    }
    if (!password_ || password_->getString().empty()) {
        Toast::displayToast("请输入密码", this, 1);
        return;
    }
    startIndicator();
    UserAccount::getInstance()->loginMivo(account.c_str(), password_->getString().c_str());
}

void LoginScene::onUserLogin()
{
    // Any login event ends the verification step, so the dialog goes before the status is read.
    if (verify_) {
        verify_->removeFromParent();
        verify_ = nullptr;
    }
    std::optional<std::string> status = UserAccount::getInstance()->takeLastLoginStatus();
    // An event without a stored status has nothing to report and stops here.
    if (!status) return;
    if (*status != "SUCCESS") {
        const std::string text = *status;
        later([this, text] {
            stopIndicator();
            showPanel();
            // Starts at 0, so a status that yields no error number opens the panel again without a
            // network error message.
            int64_t code = 0;
            UserAccount::convertFromString(code, text);
            if (code != 0) Toast::displayNexoNetworkError(static_cast<int>(code), this, kLoginFailed);
        });
        return;
    }
    // The indicator keeps running on success, because the sign-in is finished only when onGetUid
    // stops it.
    later([] { SocketProxy::getInstance()->getUid(std::to_string(UserAccount::getInstance()->getAccountNumber())); });
}

void LoginScene::onGetUid(int result, int error)
{
    stopIndicator();
    if (result != 0) {
        Toast::displayNexoNetworkError(error, this, kLoginFailed);
        setStartButtons(true);
        return;
    }
    // With -1 the version check cannot be decided yet. The flag leaves the last step to
    // onUpdateInfo, so the game opens from exactly one of the two methods.
    if (SystemInfo::getInstance()->getUpdateCode() == -1) {
        waitingForUpdate_ = true;
        return;
    }
    checkVersion([this] { openGame(); });
}

void LoginScene::onUpdateInfo()
{
    // Update information that comes before the user ID needs no action, as onGetUid reads the code
    // itself. If the ID came first with code -1 and the code is now 0, this call opens the game.
    if (!waitingForUpdate_) return;
    waitingForUpdate_ = false;
    checkVersion([this] { openGame(); });
}

void LoginScene::openGame()
{
    CharacterManager* characters = CharacterManager::getInstance();
    if (characters->getHasRole()) markGuidesShown();
    RoomLoadConfig config(characters->getOwnUserId());
    config.loadRole = true;
    config.loadFriends = true;
    // With own ID 10 and visit target 25, the config's uid and the room owner become 25 and the
    // host is loaded too. With target 0 the owner is 10.
    const int64_t target = UserAccount::getInstance()->getVisitTarget();
    if (target > 0) {
        config.uid = target;
        config.loadHost = true;
        FriendManager::getInstance()->setRoomOwnerID(target);
    } else {
        FriendManager::getInstance()->setRoomOwnerID(characters->getOwnUserId());
    }
    // The old screen may still be running during the cross fade; the flag keeps late answers from
    // acting on it.
    leaving_ = true;
    replaceWith(RoomLoadScene::createScene(config));
}

engine::Scene* LoginScene::createVisitorScene()
{
    markGuidesShown();
    CharacterManager::getInstance()->setVisitorMode(true);
    // A visitor has no user ID, so the config starts from 0 and asks for the role but not for
    // friends.
    RoomLoadConfig config(0);
    config.loadRole = true;
    return RoomLoadScene::createScene(config);
}

void LoginScene::onVisit()
{
    leaving_ = true;
    replaceWith(createVisitorScene());
}

void LoginScene::onVerifyCode(const std::string& path)
{
    // A further code while the dialog is open reloads its picture, so there is at most one dialog
    // and its callbacks stay set.
    if (verify_) {
        verify_->reloadPicture();
        return;
    }
    verify_ = RefreshCodeDialogLayer::create(path);
    if (!verify_) return;
    verify_->setRefreshCallback([] { UserAccount::getInstance()->refreshVerifyCode(); });
    // The dialog stays open after a commit. Either onUserLogin removes it, or another verification
    // event stops the indicator and reloads the picture.
    verify_->setCommitCallback([this](const std::string& code) {
        startIndicator();
        UserAccount::getInstance()->commitVerifyCode(code);
    });
    addChild(verify_, 50);
}

void LoginScene::createRole()
{
    // Static and without a screen to guard, so it does not use later(). Both IDs are read when the
    // main thread runs the lambda.
    engine::runOnMainThread([] {
        replaceWith(screenHooks().createRoleCreation(CharacterManager::getInstance()->getOwnUserId(),
                                                     UserAccount::getInstance()->getAccountNumber()));
    });
}
