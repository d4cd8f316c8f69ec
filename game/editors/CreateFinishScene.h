// Role creation's closing screen: the new avatar under swinging lights, sending the role.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "game/protocol/messages/KessaHouseRecords.h"

#include <functional>
#include <vector>

// Declares the layer that closes role creation: it keeps its own copy of the role record, shows an
// avatar and lights, and has entry points for animating the lights, sending the role and taking
// the result. CreateStyleScene builds it through createSceneWithRoleInfo with its finished record.
// The two buttons, the lights and the sending flag can be read through accessors, while the state
// changes stay private.
class Character;

namespace engine {
class EventListenerCustom;
class Scene;
namespace ui {
class Button;
class Widget;
} // namespace ui
} // namespace engine

class CreateFinishScene : public engine::Layer {
public:
    static constexpr const char* kLayoutFile = "Create4Scene_1.json";
    static constexpr int kNodeTag = 716;
    static constexpr int kLightPanelTag = 721;
    static constexpr int kButtonPanelTag = 732;
    static constexpr int kFinishTag = 733;
    static constexpr int kHouseTag = 745;
    static constexpr int kStandTag = 729;
    // The text reads "Network connection failed, please try again".
    static constexpr const char* kFailureText = "网络连接失败，请重试";

    // nullptr (with one log line) when the layout cannot be built.
    static engine::Scene* createSceneWithRoleInfo(const KessaHouse::Protocol_RoleInfo& record);
    static CreateFinishScene* create();
    static CreateFinishScene* fromScene(engine::Scene* scene);
    ~CreateFinishScene() override;

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // Stores a copy and does nothing else: neither the avatar nor the widgets follow a record set
    // here.
    void setRoleInfo(const KessaHouse::Protocol_RoleInfo& record) { record_ = record; }
    const KessaHouse::Protocol_RoleInfo& getRoleInfo() const { return record_; }

    void startLightAnimation();
    void stopLightAnimation();
    void doneButtonClicked();
    // Sends the role (one at a time).
    void goToNextScene();
    void createRoleCallback(int result);
    static void clearUICache();

    // Null until an avatar has been set, so callers test it; the same holds for the two buttons
    // below.
    Character* getAvatar() const { return avatar_; }
    engine::ui::Button* getFinishButton() const { return finish_; }
    engine::ui::Button* getHouseButton() const { return house_; }
    const std::vector<engine::ui::Widget*>& getLights() const { return lights_; }
    bool isSending() const { return sending_; }

private:
    void setButtonsEnabled(bool enabled);
    void failed();
    void checkStoredRole();
    void enterRoom();
    void later(std::function<void()> work);

    KessaHouse::Protocol_RoleInfo record_{};
    // These raw pointers hold no reference, so they do not keep their nodes alive.
    Character* avatar_ = nullptr;
    engine::ui::Widget* stand_ = nullptr;
    engine::ui::Button* finish_ = nullptr;
    engine::ui::Button* house_ = nullptr;
    // 728, 723, 726, 724, 727, 725; a missing one is null.
    std::vector<engine::ui::Widget*> lights_;
    // Counted references, unlike the widget pointers above: the listeners cannot be freed while
    // these members hold them.
    engine::RefPtr<engine::EventListenerCustom> createListener_;
    engine::RefPtr<engine::EventListenerCustom> loadListener_;
    bool firstEntry_ = true;
    bool sending_ = false;
    bool leaving_ = false;
};
