// The settings panel built from its layout file, its buttons and the host's answers.
#include "game/account/SettingScene.h"

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/label/Label.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "game/account/EnvironmentScene.h"
#include "game/account/FeedbackText.h"
#include "game/account/KessaUploadSessionCpp.h"
#include "game/account/SystemInfo.h"
#include "game/account/UploadH5Manager.h"
#include "game/app/Account.h"
#include "game/app/AudioEngine.h"
#include "game/app/DialogLayer.h"
#include "game/app/EventNames.h"
#include "game/app/GameFont.h"
#include "game/app/SceneManager.h"
#include "game/app/SettingsKeys.h"
#include "game/app/Toast.h"
#include "game/app/UserAccount.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterManager.h"
#include "game/editors/CustomFaceScene.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "host/HostServices.h"

#include <algorithm>
#include <cstdio>

namespace {

// Runs the settings panel: sound switch, feedback form, update check, face editing and logout.
// initPanel() finds the widgets, hooks up the click handlers and subscribes to events. Requests
// leave from the click handlers and their answers come back as events; savingFace_ and
// waitingForUpdate_ tell whether this panel is the one waiting. Work caused by an answer goes
// through later(), which drops it if the panel has lost its parent. The feedback text sits in
// textView_, a host view outside the node tree, so it must be shown and hidden separately from the
// form.
constexpr const char* kSwitchOn[] = {"userinterface/setting/setting_on_a.png", "userinterface/setting/setting_on_b.png"};
constexpr const char* kSwitchOff[] = {"userinterface/setting/setting_off_a.png", "userinterface/setting/setting_off_b.png"};
constexpr const char* kReleasedPictures[] = {
    "setting_title.png", "setting_huanzhuang_girl_a.png", "setting_huanzhuang_girl_b.png",
    "setting_logoff_a.png", "setting_logoff_b.png", "setting_on_a.png", "setting_on_b.png",
    "setting_advise_a.png", "setting_advise_b.png", "setting_updatecheck_a.png",
    "setting_updatecheck_b.png", "setting_advise_title.png", "setting_advise_textbg.png"};
const engine::Color4B kLabelColor{92, 58, 28, 255};
const engine::Color4B kFooterColor{178, 125, 68, 255};
constexpr float kLabelSize = 26;
constexpr float kAccountLineWidth = 300;
constexpr float kAccountLineGap = 8;
// Both offsets apply to the visible height minus the box height. With a 640 high screen and a 400
// high box, y is 154 while the keyboard is hidden and 290 while it is shown, so the box rises by
// 136 whatever its height.
constexpr float kKeyboardShownLift = 50;
constexpr float kKeyboardHiddenDrop = 86;

engine::Label* makeLabel(const std::string& text, float size, const engine::Color4B& color)
{
    engine::Label* label = engine::Label::createWithTTF(text, kGameFontFile, size);
    if (label) label->setTextColor(color);
    return label;
}

} // namespace

SettingScene* SettingScene::create()
{
    auto* panel = new SettingScene();
    // The panel joins the autorelease pool only after both steps succeed. On failure it is deleted
    // directly, so the destructor must cope with a half-built panel whose textView_ is still null.
    if (panel->init() && panel->initPanel()) {
        panel->autorelease();
        return panel;
    }
    delete panel;
    return nullptr;
}

engine::Scene* SettingScene::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    // A panel that could not be built leaves the scene empty rather than null, so the result does
    // not tell the caller about the failure.
    if (SettingScene* panel = create()) scene->addChild(panel);
    return scene;
}

engine::Node* SettingScene::createLayer()
{
    return create();
}

SettingScene::~SettingScene()
{
    // The host's view lies above every scene: it must not outlive the panel.
    if (textView_) textView_->setVisible(false);
    // The listeners are not tied to a node and their handlers capture this. Left in the
    // dispatcher, they would call into a destroyed panel.
    if (auto* dispatcher = engine::Director::getInstance()->getEventDispatcher()) {
        for (auto& listener : listeners_) dispatcher->removeEventListener(listener.get());
    }
}

// Gives null when the layout is not loaded, the tag is missing or the widget is not a button.
// Callers check the result, so a layout may lack a button without breaking the panel.
engine::ui::Button* SettingScene::getButton(int tag) const
{
    return dynamic_cast<engine::ui::Button*>(root_ ? root_->seekWidgetByTag(tag) : nullptr);
}

bool SettingScene::initPanel()
{
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    setContentSize(visible);
    setTouchEnabled(true);
    root_ = engine::ui::LayoutReader::widgetFromFile(kLayoutFile, visible);
    if (!root_) {
        engine::log("SettingScene: %s could not be loaded", kLayoutFile);
        return false;
    }
    addChild(root_);
    main_ = root_->seekWidgetByTag(kMainTag);
    feedback_ = root_->seekWidgetByTag(kFeedbackPanelTag);
    box_ = root_->seekWidgetByTag(kBoxTag);
    // These three are required here because the form and keyboard handlers use them without a
    // check.
    if (!main_ || !feedback_ || !box_) {
        engine::log("SettingScene: %s lacks a panel", kLayoutFile);
        return false;
    }
    main_->setVisible(true);
    feedback_->setVisible(false);
    // The box starts where the keyboard leaves it, so that the keyboard's moves, the host's view
    // following them and a form opened again after typing all agree with the first opening.
    box_->setPositionY(visible.height - box_->getContentSize().height - kKeyboardHiddenDrop);

    const std::pair<int, void (SettingScene::*)()> buttons[] = {
        {kBackTag, &SettingScene::backButtonClicked},       {kLogoutTag, &SettingScene::logoutButtonClicked},
        {kSoundTag, &SettingScene::audioButtonClicked},     {kFeedbackTag, &SettingScene::feedBackButtonClicked},
        {kCloseFormTag, &SettingScene::dismissFeedButtonClicked},
        {kSubmitTag, &SettingScene::commitFeedButtonClicked}, {kVersionTag, &SettingScene::checkButtonClicked},
        {kChangeFaceTag, &SettingScene::changeFaceButtonClicked}};
    for (const auto& [tag, handler] : buttons) {
        engine::ui::Button* button = getButton(tag);
        if (!button) continue;
        button->setPressedActionEnabled(true);
        if (!handler) continue;
        // The member pointer is copied into the lambda, since the table is local and gone when a
        // touch arrives. Only the end of a touch runs the handler, not its beginning or movement.
        button->addTouchEventListener([this, handler = handler](engine::Ref*, TouchEventType type) {
            if (type == TouchEventType::ENDED) (this->*handler)();
        });
    }
    if (engine::ui::Button* submit = getButton(kSubmitTag)) {
        submit->setTitleFontName(kGameFontFile);
        submit->setTitleFontSize(34);
        submit->setTitleColor({112, 35, 1});
        submit->setTitleText("提交");
    }
    // The first picture follows the stored setting, which counts as on when nothing has been
    // stored yet. Later clicks ask AudioEngine instead.
    loadAudioSwitchTexture(engine::UserDefault::getInstance()->getBoolForKey(AUDIO_ENABLED_CONFIG, true));
    addLabels();
    initTextView();
    if (engine::ui::Widget* stand = root_->seekWidgetByTag(kStandTag)) {
        avatar_ = CharacterManager::getInstance()->getMyself("shop");
        if (avatar_) {
            avatar_->setAnchorPoint({0.5f, 0.5f});
            avatar_->setPosition(stand->getContentSize().width * 0.5f, 98);
            stand->addChild(avatar_);
        }
    }

    // Subscribing comes last because the handlers use box_, textView_ and the panels unchecked; an
    // event must not find them unset.
    listen(EVENT_GET_UPDATE_INFO, [this](void*) { getUpdateInfoCallback(); });
    listen(EVENT_KESSA_SEND_FEEDBACK, [this](void* data) {
        sendFeedbackCallback(data ? static_cast<const char*>(data) : "");
    });
    listen(EVENT_ROLE_UPDATE, [this](void* data) {
        // Whether it answers the face save is decided when it comes, not when it is handled.
        if (!savingFace_) return;
        // The result is copied out now, because the event's data need not live until later() runs
        // the work. A missing answer counts as -1, a failure.
        const int result = data ? static_cast<const ResponseInfo*>(data)->result : -1;
        later([result](SettingScene* panel) { panel->updateRoleInfoCallback(result); });
    });
    listen(KEYBOARD_WILL_SHOW, [this](void*) { keyboardWillShow(); });
    listen(KEYBOARD_WILL_HIDE, [this](void*) { keyboardWillHide(); });
    return true;
}

std::string SettingScene::accountLine()
{
    // "%s(%lld)" put together without a fixed buffer, so a long name is never cut mid-character.
    UserAccount* account = UserAccount::getInstance();
    return account->getLoginExtra() + "(" + std::to_string(account->getAccountNumber()) + ")";
}

void SettingScene::addLabels()
{
    engine::ui::Widget* options = root_->seekWidgetByTag(kOptionsTag);
    if (!options) return;
    // Each text row is lined up with the button that carries its tag. A row whose button is
    // missing is left out and the others are still made.
    const std::pair<int, std::string> rows[] = {{kLogoutTag, accountLine()},
        {kSoundTag, "音效"}, {kFeedbackTag, "意见反馈"}, {kVersionTag, "更新版本(v1.0.0)"}};
    for (const auto& [tag, text] : rows) {
        engine::ui::Widget* button = root_->seekWidgetByTag(tag);
        engine::Label* label = makeLabel(text, kLabelSize, kLabelColor);
        if (!button || !label) continue;
        // A long name breaks between any two characters rather than running under the button:
        // at 300 points, or sooner where the button leaves less room beside the line.
        if (tag == kLogoutTag) {
            // Free width from the label's left edge at 0 to the button's left edge, less the gap.
            // A 160 wide button centred at 300 leaves 300 - 80 - 8 = 212, which is used; centred
            // at 400 it leaves 312, which is cut to 300. If nothing is left, the width falls back
            // to 300.
            const float room = button->getPositionX() - button->getAnchorPoint().x * button->getContentSize().width -
                               kAccountLineGap;
            label->setMaxLineWidth(room > 0 ? std::min(kAccountLineWidth, room) : kAccountLineWidth);
        }
        label->setAnchorPoint({0, 0.5f});
        // The button's y is taken over unchanged, so the button has to be placed in the
        // coordinates of the options panel.
        label->setPosition(0, button->getPositionY());
        options->addChild(label);
        if (tag == kFeedbackTag) counterArea_ = addTouchArea(options, label, &SettingScene::checkNumberButtonClicked);
    }
    const float middle = options->getContentSize().width * 0.5f;
    host::HostServices* services = host::services();
    char version[96];
    // Without host services the version number shows as -1. The size limit keeps the text inside
    // the buffer.
    std::snprintf(version, sizeof version, "Lumicot 1.0.0（版本号 %d）", services ? services->getAppVersionCode() : -1);
    if (engine::Label* label = makeLabel(version, 22, kFooterColor)) {
        label->setAnchorPoint({0.5f, 0});
        label->setPosition(middle, 40);
        options->addChild(label);
        footerArea_ = addTouchArea(options, label, &SettingScene::environmentButtonClicked);
    }
    if (engine::Label* label = makeLabel("有问题或建议？点“意见反馈”告诉我们", 18, kFooterColor)) {
        label->setAnchorPoint({0.5f, 0});
        label->setPosition(middle, 10);
        options->addChild(label);
    }
}

// Lays an empty touchable layout over a label so that the label acts like a button. Size, anchor
// and position are copied once: `over` must have its final text and place before the call, must
// lie in `parent`, and is not followed if it changes afterwards.
engine::ui::Widget* SettingScene::addTouchArea(engine::Node* parent, engine::Node* over, void (SettingScene::*handler)())
{
    engine::ui::Layout* area = engine::ui::Layout::create();
    area->setContentSize(over->getContentSize());
    area->setAnchorPoint(over->getAnchorPoint());
    area->setPosition(over->getPosition());
    area->setTouchEnabled(true);
    area->addTouchEventListener([this, handler](engine::Ref*, TouchEventType type) {
        if (type == TouchEventType::ENDED) (this->*handler)();
    });
    parent->addChild(area);
    return area;
}

void SettingScene::environmentButtonClicked()
{
    // The count must match exactly; a higher count does not open the screen either.
    if (taps_ != kUnlockTaps) return;
    if (EnvironmentScene* developer = EnvironmentScene::create()) addChild(developer, kDeveloperZOrder);
}

void SettingScene::initTextView()
{
    textView_ = TextView::create();
    engine::ui::Widget* area = root_->seekWidgetByTag(kTextAreaTag);
    if (area) {
        // The area's top-left corner in the coordinates of the 1136 x 640 design screen, whose
        // y runs downwards as the host's does.
        const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        const engine::Size size = area->getContentSize();
        // The corner is taken at the area's full height because y runs upwards in the engine. On a
        // 1136 x 640 visible area both correction terms are zero, so a corner at (100, 500)
        // becomes x 100, y 140 for the host.
        const engine::Vec2 topLeft = area->convertToWorldSpace({0, size.height});
        const float x = topLeft.x - (1136 - visible.width) / 2;
        const float y = (640 - topLeft.y) - (640 - visible.height) / 2;
        textView_->initLayer({x, y, size.width, size.height});
    }
    textView_->setVisible(false);
    textView_->setText("");
    textView_->setFontSize(16);
    textView_->setTextColor(187, 120, 50, 255);
    textView_->setBackgroundColor(0, 0, 0, 0);
    textView_->setPlaceholdColor(208, 173, 104, 255);
    textView_->setPlacehold(kPlaceholder);
}

// Subscribes for the life of the panel. The listener is also kept in listeners_, which is how the
// destructor finds it again; one added to the dispatcher directly would be missed there.
void SettingScene::listen(const char* event, std::function<void(void*)> handler)
{
    auto* listener = engine::EventListenerCustom::create(event, [handler = std::move(handler)](engine::EventCustom* e) {
        handler(e->getUserData());
    });
    listeners_.emplace_back(listener);
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
}

void SettingScene::later(std::function<void(SettingScene*)> work)
{
    // The reference keeps the panel alive until the queued work has run, so the parent check below
    // never touches a deleted object.
    engine::RefPtr<SettingScene> self = this;
    engine::runOnMainThread([self, work = std::move(work)] {
        // A panel taken away meanwhile (logout, the back button) has nothing left to show.
        if (self->getParent()) work(self.get());
    });
}

void SettingScene::onEnter()
{
    Layout::onEnter();
    // Set again on every entry, because changeFaceButtonClicked() clears it to keep the pictures
    // while the editor covers the panel.
    releaseOnExit_ = true;
    // Also runs on the return from the face editor, so the avatar here picks up a saved change.
    if (avatar_) avatar_->refreshDress();
}

void SettingScene::onExit()
{
    if (textView_) textView_->setVisible(false);
    if (releaseOnExit_) {
        releaseOnExit_ = false;
        releasePictures();
    }
    Layout::onExit();
}

void SettingScene::changeFaceButtonClicked()
{
    // The panel comes back after the editor: its pictures stay.
    releaseOnExit_ = false;
    CharacterManager* manager = CharacterManager::getInstance();
    // Read afresh at each opening, so the editor starts from the role as CharacterManager holds it
    // now. The same record_ later holds the edited version to be sent.
    record_ = manager->getRoleInfo(manager->getOwnUserId());
    engine::Scene* scene = CustomFaceScene::createScene(record_, this);
    if (!scene) return;
    editor_ = CustomFaceScene::fromScene(scene);
    engine::Director::getInstance()->pushScene(scene);
}

void SettingScene::faceSceneDidCancel(CustomFaceScene*)
{
    // With the flag cleared, a late answer to an earlier save is ignored: it neither shows a toast
    // nor changes scenes.
    savingFace_ = false;
    editor_.reset();
    engine::Director::getInstance()->popToRootScene();
}

void SettingScene::faceSceneDidSave(CustomFaceScene* editor, const KessaHouse::Protocol_RoleInfo& record)
{
    if (savingFace_) return;
    if (editor) editor->startIndicatorAnimation();
    record_ = record;
    // Must be set before sending. The failure path below calls updateRoleInfoCallback(), which
    // returns at once without the flag and would leave the editor's indicator running.
    savingFace_ = true;
    if (!SocketProxy::getInstance()->updateRole(record_, 0)) {
        engine::log("SettingScene: the face could not be sent");
        updateRoleInfoCallback(-1);
    }
}

void SettingScene::updateRoleInfoCallback(int result)
{
    // The closet's saves answer on the same event: only the waiting face save counts.
    if (!savingFace_) return;
    savingFace_ = false;
    // The toast must go on the scene in view: the editor if it is running, otherwise this panel.
    // After a failure the editor stays open, and with savingFace_ cleared the player can save
    // again.
    const bool editorShown = editor_ && editor_->isRunning();
    if (editor_) editor_->stopIndicatorAnimation();
    if (result != 0) {
        Toast::displayToast(kFaceFailedText, editorShown ? static_cast<engine::Node*>(editor_.get()) : this, 1);
        return;
    }
    if (avatar_) UploadH5Manager::getInstance()->generateRole(avatar_, avatar_->getRoleSize());
    // CharacterManager gets the edited record only after a result of 0, so a failed save leaves
    // the known role as it was.
    CharacterManager::getInstance()->updateRoleInfo(record_);
    // Shown on the panel, not the editor, because the editor's scene is about to be popped.
    Toast::displayToast(kFaceSavedText, this, 0);
    editor_.reset();
    engine::Director::getInstance()->popToRootScene();
}

void SettingScene::releasePictures()
{
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    for (const char* name : kReleasedPictures) cache.removeTextureForKey(std::string("userinterface/setting/") + name);
}

void SettingScene::backButtonClicked()
{
    // Called before the removal, which may release the panel and closeCallback_ with it.
    if (closeCallback_) closeCallback_();
    removeFromParent();
}

void SettingScene::logoutButtonClicked()
{
    if (textView_) textView_->setVisible(false);
    Account::getInstance()->logoutAndExit();
}

void SettingScene::loadAudioSwitchTexture(bool on)
{
    engine::ui::Button* button = getButton(kSoundTag);
    if (!button) return;
    // Each pair holds the normal picture first and the pressed one second.
    const char* const* pictures = on ? kSwitchOn : kSwitchOff;
    button->loadTextures(pictures[0], pictures[1], "");
}

void SettingScene::audioButtonClicked()
{
    AudioEngine* audio = AudioEngine::getInstance();
    // The new state is the opposite of what AudioEngine reports, not of the picture shown, so the
    // two agree again after a click even if they had drifted apart.
    const bool on = !audio->isEnabled();
    loadAudioSwitchTexture(on);
    audio->setEnabled(on);
    if (on) audio->playSelfRoomBackgroundMusic();
    else audio->stopBackgroundMusic();
}

void SettingScene::feedBackButtonClicked()
{
    main_->setVisible(false);
    feedback_->setVisible(true);
    textView_->setVisible(true);
}

void SettingScene::dismissFeedButtonClicked()
{
    main_->setVisible(true);
    feedback_->setVisible(false);
    // The typed text is kept, so opening the form again shows it; a successful send is what
    // empties it.
    textView_->setVisible(false);
    // A send still on its way is answered by the host; the form may be used again meanwhile.
    sendingFeedback_ = false;
    if (engine::ui::Button* submit = getButton(kSubmitTag)) submit->setEnabled(true);
}

void SettingScene::commitFeedButtonClicked()
{
    if (sendingFeedback_) return;
    // check.text has two uses: for refused input it is the message to show, for accepted input it
    // is the text to send.
    const FeedbackCheck check = checkFeedbackText(textView_->getCleanText());
    if (!check.accepted) {
        Toast::displayToast(check.text, this, 1);
        return;
    }
    // One feedback at a time: the server would store a second one twice.
    sendingFeedback_ = true;
    if (engine::ui::Button* submit = getButton(kSubmitTag)) submit->setEnabled(false);
    KessaUploadSessionCpp::getInstance()->sendFeedback(kFeedbackTitle, check.text);
}

void SettingScene::sendFeedbackCallback(const std::string& status)
{
    // The status is reduced to a flag here, so the queued work carries no string. On failure the
    // form stays open with its text, ready for another try.
    const bool success = status == STATUS_SUCCESS;
    later([success](SettingScene* panel) {
        panel->sendingFeedback_ = false;
        if (engine::ui::Button* submit = panel->getButton(kSubmitTag)) submit->setEnabled(true);
        if (!success) {
            Toast::displayToast("提交失败了,请稍后再试", panel, 1);
            return;
        }
        Toast::displayToast("感谢你的宝贵意见", panel, 0);
        panel->main_->setVisible(true);
        panel->feedback_->setVisible(false);
        panel->textView_->setText("");
        panel->textView_->setVisible(false);
    });
}

void SettingScene::checkButtonClicked()
{
    if (!KessaUploadSessionCpp::checkNetworkStatus()) {
        Toast::displayToast("当前网络不可用", this, 1);
        return;
    }
    // Set before the request so that even an immediate answer is accepted. getUpdateInfoCallback()
    // clears it at the first answer: update events this panel did not ask for, and repeated ones,
    // show nothing.
    waitingForUpdate_ = true;
    KessaUploadSessionCpp::getInstance()->updateAppVersionInfo();
}

void SettingScene::getUpdateInfoCallback()
{
    if (!waitingForUpdate_) return;
    waitingForUpdate_ = false;
    later([](SettingScene* panel) {
        // The event carries no data; the answer is read from SystemInfo when the work runs.
        SystemInfo* info = SystemInfo::getInstance();
        const int code = info->getUpdateCode();
        const std::string text = info->getUpdateText();
        const std::string url = info->getUpdateUrl();
        // A negative code shows the status text, 0 shows a toast if there is any text, and 1 leads
        // to the login scene. Codes 2 and 3 start the same update, but only 3 offers a cancel
        // button. Any other code does nothing.
        if (code < 0) {
            Toast::displayToast(info->getStatusText(), panel, 1);
        } else if (code == 0) {
            if (!text.empty()) Toast::displayToast(text, panel, 0);
        } else if (code == 1) {
            panel->showDialog(text, false, "确定", [] { SceneManager::getInstance()->runLoginScene(); });
        } else if (code == 2) {
            panel->showDialog(text, false, "更新", [url] { UserAccount::getInstance()->updateApp(url); });
        } else if (code == 3) {
            panel->showDialog(text, true, "更新", [url] { UserAccount::getInstance()->updateApp(url); });
        }
    });
}

void SettingScene::showDialog(const std::string& text, bool withCancel, const char* doneTitle,
                              std::function<void()> onDone)
{
    DialogLayer* dialog = DialogLayer::createDialog(withCancel, true);
    if (!dialog) return;
    dialog->setContentText(text);
    dialog->setDoneButtonText(doneTitle);
    if (withCancel) {
        dialog->setCancelButtonText("取消");
        // The dialog holds this listener, so it captures a plain pointer; a counted reference
        // would make the dialog keep itself alive.
        dialog->closeButtonListener([dialog] { dialog->dismiss(); });
    }
    // Close first: running the login scene or opening an address may take the panel away.
    dialog->operateButtonListener([dialog, onDone = std::move(onDone)] {
        // dismiss() may drop the last other reference to the dialog, and the dialog owns this
        // lambda with onDone in it. The extra reference keeps both alive until onDone() has
        // returned.
        engine::RefPtr<DialogLayer> keep = dialog;
        dialog->dismiss();
        onDone();
    });
    // On the panel itself, so a second dialog cannot replace the first unanswered.
    addChild(dialog, 2000);
}

void SettingScene::keyboardWillShow()
{
    const float visibleHeight = engine::Director::getInstance()->getVisibleSize().height;
    box_->setPositionY(visibleHeight - box_->getContentSize().height + kKeyboardShownLift);
    // While the keyboard is up the form cannot be closed with its button; keyboardWillHide()
    // brings the button back.
    if (engine::ui::Button* close = getButton(kCloseFormTag)) close->setVisible(false);
}

void SettingScene::keyboardWillHide()
{
    const float visibleHeight = engine::Director::getInstance()->getVisibleSize().height;
    // The same formula as in initPanel(), so the box returns exactly to its starting place. It is
    // computed from the screen rather than from the current y, so repeated show or hide events do
    // not add up.
    box_->setPositionY(visibleHeight - box_->getContentSize().height - kKeyboardHiddenDrop);
    if (engine::ui::Button* close = getButton(kCloseFormTag)) close->setVisible(true);
}
