// The check-in and note-writing screens behind the screen hooks.
#include "game/account/SocialScreenHooks.h"

#include "game/account/FeedScene.h"
#include "game/account/RoomShareScene.h"
#include "game/app/ScreenHooks.h"

// Plugs the check-in, room-share and note-writing screens into the screen hooks, so callers can
// open them as plain nodes. Check-in and note-writing are the same scene class created in two
// modes, while the room panel starts its snapshot as soon as it exists.
void installSocialScreenHooks()
{
    screenHooks().createCheckIn = [](std::function<void()> onClose) -> engine::Node* {
        FeedScene* scene = FeedScene::create(FeedScene::kCheckIn);
        // On a failed creation the hook returns null and onClose is dropped without being called.
        if (scene) scene->closeButtonListener(std::move(onClose));
        return scene;
    };
    screenHooks().createRoomSharePanel = [](engine::Node* roomLayer) -> engine::Node* {
        RoomShareScene* panel = RoomShareScene::create();
        if (panel) panel->generateSnap(roomLayer);
        return panel;
    };
    screenHooks().createNoteWriting = [](std::function<void()> onClose) -> engine::Node* {
        FeedScene* scene = FeedScene::create(FeedScene::kGuestbook);
        if (scene) scene->closeButtonListener(std::move(onClose));
        return scene;
    };
}
