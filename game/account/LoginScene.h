// The login screen: play, visit without an account, the account panel, the verification code.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <functional>
#include <string>

namespace engine {
// Runs the sign-in screen as a layer inside its own scene type. Button handlers call the public
// steps, while the private handlers take the answers that come in as events and decide which step
// follows. Widgets are looked up by tag once, when the screen is built, and may be null if the
// layout lacks them. The two flags link the steps across time: one holds the game back until the
// update information is there, the other stops queued work once the screen is on its way out.
class EventCustom;
class EventListenerCustom;
namespace ui {
class Button;
class TextField;
class Widget;
} // namespace ui
namespace armature {
class Armature;
}
} // namespace engine
class DialogLayer;
class IndicatorLayer;
class RefreshCodeDialogLayer;

// The scene the login screen runs in; `SceneManager` tells the login scene by this type.
class LoginWrapScene : public engine::Scene {
public:
    static LoginWrapScene* create();
};

class LoginScene : public engine::Layer {
public:
    static constexpr const char* kLayoutFile = "LoginUI_1.json";
    static constexpr const char* kLogoExport = "Animation/LoginLogoAnimation/LoginLogoAnimation.ExportJson";
    static constexpr const char* kLogoArmature = "LoginLogoAnimation";
    static constexpr float kTransition = 0.5f;
    static constexpr float kLogoOriginDrop = 70;
    // These numbers must match the widget tags in kLayoutFile; a tag that does not match leaves
    // its pointer null.
    enum Tag { kPlayButton = 2, kVisitButton = 3, kPanel = 4, kAccountField = 5, kPasswordField = 6,
               kLoginButton = 7, kClosePanelButton = 8, kLogoPlace = 9 };

    static engine::Scene* createScene();
    // Returns nullptr when the layout cannot be loaded.
    static LoginScene* create();
    // The loading scene of visitor mode, as the visit button starts it.
    static engine::Scene* createVisitorScene();
    ~LoginScene() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    void onPlay();
    void onVisit();
    void onLogin();
    void showPanel();
    void closePanel();
    // Runs `next` unless the host's update code asks for an update first.
    void checkVersion(const std::function<void()>& next);
    // Static, so it replaces whatever scene is running and needs no login screen.
    static void createRole();

    engine::ui::Widget* getLayout() const { return layout_; }
    engine::ui::Widget* getPanel() const { return panel_; }
    engine::ui::TextField* getAccountField() const { return account_; }
    engine::ui::TextField* getPasswordField() const { return password_; }
    engine::ui::Button* getPlayButton() const { return play_; }
    engine::ui::Button* getVisitButton() const { return visit_; }
    IndicatorLayer* getIndicator() const { return indicator_; }
    RefreshCodeDialogLayer* getVerifyDialog() const { return verify_; }
    bool isWaitingForUpdateInfo() const { return waitingForUpdate_; }

private:
    LoginScene() = default;
    bool initScene();
    void listen(engine::RefPtr<engine::EventListenerCustom>& listener, const char* event,
                std::function<void(engine::EventCustom*)> handler);
    void removeListeners();
    // Queues work for the main thread and skips it if the screen has left by then.
    void later(std::function<void()> work);
    void setStartButtons(bool shown);
    void startIndicator();
    void stopIndicator();

    void onUserLogin();
    void onGetUid(int result, int error);
    void onFastLoginResult(int result);
    void onVerifyCode(const std::string& path);
    void onUpdateInfo();
    void openGame();

    engine::ui::Widget* layout_ = nullptr; // children: the node tree keeps them
    engine::ui::Widget* panel_ = nullptr;
    engine::ui::TextField* account_ = nullptr;
    engine::ui::TextField* password_ = nullptr;
    engine::ui::Button* play_ = nullptr;
    engine::ui::Button* visit_ = nullptr;
    IndicatorLayer* indicator_ = nullptr;
    // Null while no verification is open; onVerifyCode uses that to choose between a new dialog
    // and a reload.
    RefreshCodeDialogLayer* verify_ = nullptr;
    engine::armature::Armature* logo_ = nullptr;
    // True only between a user ID that arrived with update code -1 and the next update event.
    bool waitingForUpdate_ = false;
    // Set before a scene change and in onExit, cleared in onEnter.
    bool leaving_ = false;
    // A null reference means not listening; the held ones are needed to remove the listeners from
    // the dispatcher.
    engine::RefPtr<engine::EventListenerCustom> updateListener_, loginListener_, verifyListener_, uidListener_,
        fastLoginListener_, keyboardShowListener_, keyboardHideListener_;
};
