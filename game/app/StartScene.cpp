// The start screen: a title over the loading tips, which change every three seconds or on a tap.
#include "game/app/StartScene.h"

#include "game/app/GameFont.h"
#include "game/app/LoadingTips.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/label/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"

namespace {
constexpr const char* kTipTimerKey = "START_SCENE_TIPS";
}

StartScene* StartScene::create()
{
    return engine::createAutoreleased<StartScene>();
}

bool StartScene::init()
{
    if (!Scene::init()) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();

    addChild(engine::LayerColor::create(kBackgroundColor, visible.width, visible.height), -1);

    title_ = engine::Label::createWithTTF("Lumicot", kGameFontFile, kTitleFontSize);
    tip_ = engine::Label::createWithTTF(loadingTipAt(0), kGameFontFile, kTipFontSize);
    if (!title_ || !tip_) {
        engine::log("StartScene: font %s could not be opened", kGameFontFile);
        return false;
    }
    title_->setTextColor(kTitleColor);
    title_->setPosition({visible.width / 2, kTitleY});
    addChild(title_);

    tip_->setTextColor(kTipColor);
    tip_->setMaxLineWidth(kTipMaxWidth);
    tip_->setAlignment(engine::TextHAlignment::CENTER);
    tip_->setPosition({visible.width / 2, kTipY});
    addChild(tip_);

    // A player who has read the tip taps for the next one; the timer starts again from there.
    auto* taps = engine::EventListenerTouchOneByOne::create();
    taps->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    taps->onTouchEnded = [this](engine::Touch*, engine::Event*) {
        showNextTip();
        scheduleTipTimer();
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(taps, this);
    return true;
}

void StartScene::onEnter()
{
    Scene::onEnter();
    engine::log("StartScene: enter");
    scheduleTipTimer();
}

void StartScene::scheduleTipTimer()
{
    unschedule(kTipTimerKey);
    schedule([this](float) { showNextTip(); }, kTipInterval, kTipTimerKey);
}

void StartScene::onExitTransitionDidStart()
{
    unschedule(kTipTimerKey);
    Scene::onExitTransitionDidStart();
}

void StartScene::showNextTip()
{
    tipIndex_ = nextLoadingTipIndex(tipIndex_);
    tip_->stopAllActions();
    // Fade the old tip out, swap the text, and fade the new one in (opacity restored).
    tip_->runAction(engine::Sequence::create(
        engine::FadeOut::create(0.3f),
        engine::CallFunc::create([this] { tip_->setString(loadingTipAt(tipIndex_)); }),
        engine::FadeIn::create(0.35f)));
}
