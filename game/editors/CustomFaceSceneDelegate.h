// What the face editor tells the screen that opened it; that screen closes the editor.
#pragma once

#include "game/protocol/messages/KessaHouseRecords.h"

class CustomFaceScene;

class CustomFaceSceneDelegate {
public:
    virtual ~CustomFaceSceneDelegate() = default;
    // The editor has put the opening face back on the avatar.
    virtual void faceSceneDidCancel(CustomFaceScene* scene) = 0;
    virtual void faceSceneDidSave(CustomFaceScene* scene, const KessaHouse::Protocol_RoleInfo& record) = 0;
};
