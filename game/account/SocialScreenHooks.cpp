// The check-in and note-writing screens behind the screen hooks.
#include "game/account/SocialScreenHooks.h"

#include "game/account/FeedScene.h"
#include "game/app/ScreenHooks.h"

void installSocialScreenHooks()
{
    screenHooks().createCheckIn = [](std::function<void()> onClose) -> engine::Node* {
        FeedScene* scene = FeedScene::create(FeedScene::kCheckIn);
        if (scene) scene->closeButtonListener(std::move(onClose));
        return scene;
    };
    screenHooks().createNoteWriting = [](std::function<void()> onClose) -> engine::Node* {
        FeedScene* scene = FeedScene::create(FeedScene::kGuestbook);
        if (scene) scene->closeButtonListener(std::move(onClose));
        return scene;
    };
}
