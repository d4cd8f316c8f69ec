// Making, uploading and reporting the web-page pictures.
#include "game/account/UploadH5Manager.h"

#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "game/account/SnapshotSize.h"
#include "game/app/EventNames.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterManager.h"
#include "game/protocol/SocketProxy.h"

namespace {
// Makes pictures of the player's avatar and room, uploads them and reports their addresses to the
// server. Each picture takes the same path: the snapshot is saved, its ready flag is set once the
// file exists, and the upload starts on the main thread. The update event ends a round by clearing
// the room's flag and dropping the callbacks held by share_. Callbacks go through this pointer, so
// they do nothing after destroyInstance.
UploadH5Manager* instance = nullptr;

bool fileExists(const std::string& path) { return !path.empty() && engine::FileUtils::getInstance()->isFileExist(path); }
} // namespace

UploadH5Manager* UploadH5Manager::getInstance()
{
    if (!instance) {
        instance = new UploadH5Manager();
        // Runs after the pointer is set, because the listener registered there reaches the manager
        // through it.
        instance->initManager();
    }
    return instance;
}

void UploadH5Manager::destroyInstance()
{
    // Gives up the reference that came with new in getInstance.
    if (instance) instance->release();
    instance = nullptr;
}

UploadH5Manager::~UploadH5Manager()
{
    if (h5Listener_)
        if (auto* dispatcher = engine::Director::getInstance()->getEventDispatcher())
            dispatcher->removeEventListener(h5Listener_.get());
}

bool UploadH5Manager::initManager()
{
    share_ = KessaShare::create();
    h5Listener_ = engine::EventListenerCustom::create(EVENT_UPDATE_H5, [](engine::EventCustom*) {
        if (instance) instance->h5UploadCallback();
    });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(h5Listener_.get(), 1);
    return true;
}

const char* UploadH5Manager::roleText(int gender)
{
    return gender == 1 ? "今天换了一套衣服，感觉整个人都萌萌哒～" : "今天换了一套衣服，感觉帅气了好多～";
}

void UploadH5Manager::generateRole(Character* preview, const engine::Size& size)
{
    Character* avatar = CharacterManager::getInstance()->getMyself("host");
    // Without an own avatar no snapshot is taken and the ready flag stays as it was.
    if (!avatar) return;
    avatar_ = avatar;
    // The avatar is a separate figure, so it takes scale and facing from the preview to look the
    // same in the picture.
    if (preview) {
        avatar->setRoleScale(preview->getRoleScale());
        avatar->setDirection(false, preview->isFront());
    }
    avatar->setAnchorPoint({0.5f, 0.0f});
    // The anchor is the middle of the feet, so the margin is added on both axes: a 300 × 500
    // avatar stands at (170, 20) in a 340 × 540 picture.
    avatar->setPosition({size.width * 0.5f + SnapshotSize::kMargin, SnapshotSize::kMargin});
    share_->saveSnapShot(avatar, SnapshotSize::forAvatar(size), kRoleFile, 1,
                         [](KessaShare*, KessaShare::PhotoInfo info) {
                             if (!instance || !fileExists(info.path)) return;
                             instance->roleReady_ = true;
                             engine::runOnMainThread([] {
                                 if (instance) instance->uploadRole();
                             });
                         });
}

void UploadH5Manager::generateRoom(engine::Node* node, const engine::Size& size)
{
    share_->saveSnapShot(node, size, kRoomFile, 0, [](KessaShare*, KessaShare::PhotoInfo info) {
        if (!instance || !fileExists(info.path)) return;
        instance->roomReady_ = true;
        engine::runOnMainThread([] {
            if (instance) instance->uploadRoom();
        });
    });
}

void UploadH5Manager::uploadRole()
{
    if (!roleReady_) return;
    // The role's address goes in the second argument and the room's in the third; each upload
    // leaves the other one empty.
    share_->sendUps(roleText(CharacterManager::getInstance()->getMyGender()),
                    [](KessaShare*, KessaShare::PhotoInfo info) { SocketProxy::getInstance()->updateH5Url(0, info.url, ""); },
                    nullptr);
}

void UploadH5Manager::uploadRoom()
{
    if (!roomReady_) return;
    share_->sendUps(kRoomText,
                    [](KessaShare*, KessaShare::PhotoInfo info) { SocketProxy::getInstance()->updateH5Url(0, "", info.url); },
                    nullptr);
}

void UploadH5Manager::h5UploadCallback()
{
    roomReady_ = false;
    share_->removeAllBlock();
}
