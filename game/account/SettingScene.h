// The settings panel: the sound switch, the feedback form, the manual version check and logout.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/Layout.h"
#include "game/account/TextView.h"
#include "game/editors/CustomFaceSceneDelegate.h"
#include "game/protocol/messages/KessaHouseRecords.h"

#include <functional>
#include <string>

namespace engine {
class EventListenerCustom;
class Scene;
namespace ui {
class Button;
class Widget;
} // namespace ui
} // namespace engine

class Character;

class SettingScene : public engine::ui::Layout, public CustomFaceSceneDelegate {
public:
    static constexpr const char* kLayoutFile = "SettingUI_1.json";
    static constexpr const char* kFeedbackTitle = "Lumicot反馈测试";
    static constexpr const char* kFaceSavedText = "你的角色信息已经更新。";
    static constexpr const char* kFaceFailedText = "提交失败了,请稍后再试";
    static constexpr const char* kPlaceholder =
        "感谢使用Lumicot。请反馈使用中的意见和问题，谢谢。（10-1000个字符）";
    enum Tag {
        kMainTag = 92, kFeedbackPanelTag = 93, kBackTag = 81, kStandTag = 84, kChangeFaceTag = 85, kOptionsTag = 87,
        kLogoutTag = 88, kSoundTag = 89, kFeedbackTag = 90, kVersionTag = 91, kBoxTag = 98,
        kCloseFormTag = 95, kSubmitTag = 101, kTextAreaTag = 100,
    };

    static constexpr int kUnlockTaps = LUMICOT_DEVELOPER_UNLOCK_TAPS;
    static constexpr int kDeveloperZOrder = 1000;

    static SettingScene* create();
    static engine::Scene* createScene();
    // The panel as the home room adds it.
    static engine::Node* createLayer();
    // The option list's first line: the account's display name and its account number.
    static std::string accountLine();
    void setCloseCallBack(std::function<void()> callback) { closeCallback_ = std::move(callback); }

    void backButtonClicked();
    void logoutButtonClicked();
    void audioButtonClicked();
    void feedBackButtonClicked();
    void dismissFeedButtonClicked();
    void commitFeedButtonClicked();
    void checkButtonClicked();
    // A release on the "意见反馈" label counts; one on the version footer opens the developer
    // panel when the count is exactly the unlock count.
    void checkNumberButtonClicked() { ++taps_; }
    void environmentButtonClicked();
    // Opens the face editor over the home room for a copy of the own role record.
    void changeFaceButtonClicked();
    void faceSceneDidCancel(CustomFaceScene* editor) override;
    void faceSceneDidSave(CustomFaceScene* editor, const KessaHouse::Protocol_RoleInfo& record) override;
    // The answer to the face save (only while it waits).
    void updateRoleInfoCallback(int result);
    bool isSavingFace() const { return savingFace_; }
    engine::ui::Widget* getFooterArea() const { return footerArea_; }
    engine::ui::Widget* getCounterArea() const { return counterArea_; }
    void loadAudioSwitchTexture(bool on);

    void getUpdateInfoCallback();
    void sendFeedbackCallback(const std::string& status);
    void keyboardWillShow();
    void keyboardWillHide();

    TextView* getTextView() const { return textView_.get(); }
    engine::ui::Widget* getMainPanel() const { return main_; }
    engine::ui::Widget* getFeedbackPanel() const { return feedback_; }
    engine::ui::Widget* getFeedbackBox() const { return box_; }
    engine::ui::Button* getButton(int tag) const;
    bool isWaitingForUpdate() const { return waitingForUpdate_; }
    bool isSendingFeedback() const { return sendingFeedback_; }
    Character* getAvatar() const { return avatar_; }

    void onEnter() override;
    void onExit() override;

private:
    SettingScene() = default;
    ~SettingScene() override;
    bool initPanel();
    void addLabels();
    void initTextView();
    void listen(const char* event, std::function<void(void*)> handler);
    // Continues on the main thread only while the panel is still on screen.
    void later(std::function<void(SettingScene*)> work);
    void showDialog(const std::string& text, bool withCancel, const char* doneTitle,
                    std::function<void()> onDone);
    void releasePictures();
    engine::ui::Widget* addTouchArea(engine::Node* parent, engine::Node* over, void (SettingScene::*handler)());

    engine::ui::Widget* root_ = nullptr;
    engine::ui::Widget* main_ = nullptr;
    engine::ui::Widget* feedback_ = nullptr;
    engine::ui::Widget* box_ = nullptr;
    // The own avatar on the stand; null without an own role record.
    Character* avatar_ = nullptr;
    engine::ui::Widget* footerArea_ = nullptr;
    engine::ui::Widget* counterArea_ = nullptr;
    int taps_ = 0;
    engine::RefPtr<TextView> textView_;
    std::function<void()> closeCallback_;
    std::vector<engine::RefPtr<engine::EventListenerCustom>> listeners_;
    bool releaseOnExit_ = true;
    bool waitingForUpdate_ = false;
    bool sendingFeedback_ = false;
    // The own record as the face editor edits it, and the editor while it is open.
    KessaHouse::Protocol_RoleInfo record_{};
    engine::RefPtr<CustomFaceScene> editor_;
    bool savingFace_ = false;
};
