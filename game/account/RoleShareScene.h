// The outfit share panel: the own avatar on its background, posted to the player's page.
#pragma once

#include "game/account/SharePanel.h"

class Character;

class RoleShareScene : public SharePanel {
public:
    static constexpr const char* kLayoutFile = "ShareScene_2.json";
    static constexpr const char* kPreviewFile = "kessaRole.jpg";

    static RoleShareScene* create();

    // The background by the own gender with the own avatar posed like `preview`, then the
    // web-page avatar picture.
    void generateSnap(Character* preview);
    void saveRole(Character* avatar, const engine::Size& size);
    void saveRoleWithBack(engine::Node* node, const engine::Size& size);

protected:
    std::string postText() const override;

private:
    bool initScene();
};
