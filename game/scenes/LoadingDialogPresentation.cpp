// The entrance and exit of the loading screens' retry dialog.
#include "game/scenes/LoadingDialogPresentation.h"

#include "engine/actions/Actions.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "game/app/DialogLayer.h"

#include <utility>

// Moves a retry dialog on and off the screen by running actions on the dialog and on the backdrop
// that holds it. The caller keeps the returned backdrop along with the dialog and later hands both
// to retryFromLoadingDialog, which clears the caller's pointers and starts the exit. The follow-up
// work runs at the end of the backdrop's own action, after the backdrop is gone.
engine::LayerColor* presentLoadingDialog(engine::Node* parent, DialogLayer* dialog)
{
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    engine::LayerColor* backdrop = engine::LayerColor::create({0, 0, 0, 0}, size.width, size.height);
    parent->addChild(backdrop, kLoadingDialogZOrder);
    // The backdrop dims the screen; the dialog's own dimming would darken it twice.
    dialog->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::NONE);
    dialog->setOpacity(0);
    dialog->setAnchorPoint({0.5f, 0.5f});
    // One window height above the centre: in a window 640 high it starts at 960, and the move by
    // -640 ends at 320. The turn of -15 afterwards cancels the starting 15.
    dialog->setPosition(size.width / 2, 1.5f * size.height);
    dialog->setRotation(15);
    backdrop->addChild(dialog, kLoadingDialogZOrder);
    dialog->runAction(engine::Sequence::create(
        engine::MoveBy::create(0.25f, {0, -size.height}),
        engine::EaseElasticOut::create(engine::RotateBy::create(0.35f, -15), 0.4f)));
    dialog->runAction(engine::FadeTo::create(0.25f, 255));
    backdrop->runAction(engine::FadeTo::create(0.55f, 128));
    return backdrop;
}

void leaveLoadingDialog(engine::LayerColor* backdrop, DialogLayer* dialog, std::function<void()> then)
{
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    dialog->runAction(engine::Spawn::create(engine::MoveBy::create(0.25f, {0, -size.height}),
                                            engine::RotateBy::create(0.3f, 15)));
    // The removal waits on the backdrop's fade of 0.55 seconds, which outlasts the dialog's 0.3,
    // so the fall is not cut short.
    backdrop->runAction(engine::Sequence::create(
        engine::FadeTo::create(0.55f, 0), engine::CallFunc::create([backdrop, then = std::move(then)] {
            // The backdrop holds this very action: keep it alive until the work is done.
            engine::RefPtr<engine::LayerColor> keep = backdrop;
            // Removing the backdrop can destroy this action together with its captures, so the
            // work is copied to the stack first.
            std::function<void()> work = then;
            backdrop->removeFromParent();
            if (work) work();
        })));
}

void retryFromLoadingDialog(engine::LayerColor*& backdrop, DialogLayer*& dialog, std::function<void()> then)
{
    if (!backdrop || !dialog) return;
    dialog->operateButtonListener(nullptr);
    dialog->closeButtonListener(nullptr);
    // The caller's pointers are cleared before the exit starts, so another call returns at the
    // check above and the caller is free to present a new dialog.
    engine::LayerColor* leaving = std::exchange(backdrop, nullptr);
    DialogLayer* leavingDialog = std::exchange(dialog, nullptr);
    leaveLoadingDialog(leaving, leavingDialog, std::move(then));
}
