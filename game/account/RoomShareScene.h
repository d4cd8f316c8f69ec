// The room share panel: a picture of the room with the own avatar, posted to the player's page.
#pragma once

#include "game/account/SharePanel.h"

class RoomShareScene : public SharePanel {
public:
    static constexpr const char* kLayoutFile = "ShareScene_1.json";
    static constexpr const char* kText = "装修累得我满头大汗，赶紧来我Lumicot看看吧～";
    static constexpr const char* kPreviewFile = "kessaRoom.jpg";

    static RoomShareScene* create();

    // Lends `roomLayer` to the snapshot layout and gives it back to its parent, at its own
    // scale, position and order, before returning.
    void generateSnap(engine::Node* roomLayer);
    void saveRoom(engine::Node* node, const engine::Size& size);
    void saveRoomAndRole(engine::Node* node, const engine::Size& size);

protected:
    std::string postText() const override { return kText; }

private:
    bool initScene();
};
