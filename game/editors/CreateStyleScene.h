// The second screen of role creation: a proposed random face to accept, throw again or edit.
#pragma once

#include "engine/scene/Layer.h"
#include "game/editors/CustomFaceSceneDelegate.h"
#include "game/editors/FaceChoice.h"
#include "game/protocol/messages/KessaHouseRecords.h"

class Character;

namespace engine {
class Scene;
namespace ui {
class Button;
class Widget;
} // namespace ui
} // namespace engine

class CreateStyleScene : public engine::Layer, public CustomFaceSceneDelegate {
public:
    static constexpr const char* kLayoutFile = "Create2Scene_1.json";
    static constexpr int kBackPanelTag = 99;
    static constexpr int kBackTag = 100;
    static constexpr int kPanelTag = 142;
    static constexpr int kDoneTag = 143;
    static constexpr int kStandTag = 144;
    static constexpr int kRandomTag = 145;
    static constexpr int kCustomTag = 146;

    // nullptr (with one log line) when the layout cannot be built.
    static engine::Scene* createSceneWithRoleInfo(const KessaHouse::Protocol_RoleInfo& record);
    static CreateStyleScene* create();
    static CreateStyleScene* fromScene(engine::Scene* scene);

    bool init() override;
    void onEnter() override;

    // Takes the record, throws a first face and builds the own avatar model on it.
    void setRoleInfo(const KessaHouse::Protocol_RoleInfo& record);
    void reloadDataSource(int gender);
    void generateRandomFace();
    // Puts the record's face on the avatar: brow, eyes, face, nose, then mouth.
    void updateRoleFace();
    // The random button: a new face, shown.
    void randomButtonClicked();
    // The custom button: the face editor for a copy of the record, this screen its delegate.
    void customButtonClicked();
    // Replaces this screen by the closing screen for the record.
    void doneButtonClicked();
    void faceSceneDidCancel(CustomFaceScene* scene) override;
    void faceSceneDidSave(CustomFaceScene* scene, const KessaHouse::Protocol_RoleInfo& record) override;

    const KessaHouse::Protocol_RoleInfo& getRoleInfo() const { return record_; }
    const face::FaceLists& getFaceLists() const { return lists_; }
    Character* getAvatar() const { return avatar_; }

private:
    engine::ui::Button* findButton(engine::ui::Widget* panel, int tag);
    void addLabel(engine::ui::Button* button, const char* text, bool underneath);

    KessaHouse::Protocol_RoleInfo record_{};
    face::FaceLists lists_;
    engine::ui::Widget* stand_ = nullptr;
    Character* avatar_ = nullptr;
};
