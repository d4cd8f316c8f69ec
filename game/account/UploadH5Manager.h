// The player's web-page pictures: an avatar and a room snapshot, uploaded and reported to the server.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "game/account/KessaShare.h"

class Character;
namespace engine {
class EventListenerCustom;
class Node;
}

class UploadH5Manager : public engine::Ref {
public:
    static constexpr const char* kRoleFile = "h5role.png";
    static constexpr const char* kRoomFile = "h5room.jpg";
    static constexpr const char* kRoomText = "装修累得我满头大汗，赶紧来我Lumicot看看吧～";

    static UploadH5Manager* getInstance();
    static void destroyInstance();
    ~UploadH5Manager() override;

    // The avatar's text of an outfit post, by the own avatar's gender.
    static const char* roleText(int gender);

    // The own avatar ("host" preset) posed like the preview and saved with a margin round it.
    void generateRole(Character* preview, const engine::Size& size);
    void generateRoom(engine::Node* node, const engine::Size& size);
    // Each uploads its picture only once the picture is ready.
    void uploadRole();
    void uploadRoom();
    void h5UploadCallback();

    bool isRoleReady() const { return roleReady_; }
    bool isRoomReady() const { return roomReady_; }
    KessaShare* getShare() const { return share_.get(); }

private:
    UploadH5Manager() = default;
    bool initManager();

    engine::RefPtr<KessaShare> share_;
    engine::RefPtr<Character> avatar_; // the snapshot's avatar, drawn off any scene
    bool roomReady_ = false;
    bool roleReady_ = false;
    engine::RefPtr<engine::EventListenerCustom> h5Listener_;
};
