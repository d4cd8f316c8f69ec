// The first screen of role creation: the gender choice.
#pragma once

#include "engine/scene/Layer.h"
#include "game/protocol/messages/KessaHouseRecords.h"

#include <cstdint>

namespace engine {
class Scene;
namespace ui {
class Widget;
}
} // namespace engine

class CreateRoleScene : public engine::Layer {
public:
    static constexpr const char* kLayoutFile = "Create1Scene_1.json";
    static constexpr int kPanelTag = 91;
    static constexpr int kMaleTags[] = {95, 763};
    static constexpr int kFemaleTags[] = {96, 764};

    // A scene holding the gender choice for the player's game user ID and account number;
    // nullptr (with one log line) when the layout cannot be built.
    static engine::Scene* createSceneWithUID(int64_t uid, uint32_t uin);
    static CreateRoleScene* create();
    // The gender choice inside a scene made by createSceneWithUID.
    static CreateRoleScene* fromScene(engine::Scene* scene);

    bool init() override;
    void setUID(int64_t uid) { record_.uid = uid; }
    void setUIN(uint32_t uin) { record_.uin = uin; }
    const KessaHouse::Protocol_RoleInfo& getRoleInfo() const { return record_; }

    // Sets the gender (0 male, 1 female) and opens the style screen for a copy of the record.
    void chooseGender(int8_t gender);

private:
    void goToNextScene();

    KessaHouse::Protocol_RoleInfo record_{};
};
