// The loading screen's pictures and the tip cycle.
#include "game/scenes/RoomLoadingLayer.h"

#include "engine/actions/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/label/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/AtlasLabel.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/NineSliceSprite.h"
#include "game/app/GameFont.h"
#include "game/app/LoadingTips.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// stopTips() must use the same key as the schedule call in startAnimation(), or the tips would go
// on.
constexpr const char* kTipKey = "ROOM_LOADING_TIPS";
constexpr int kTipActionTag = 0x7199;
const engine::Color4B kBackgroundColor{163, 195, 49, 255};
const engine::Color4B kTipColor{112, 77, 40, 255};

// The atlases are registered under exportFile, and releaseAnimation() frees them again by that
// name alone.
struct AnimationFiles {
    const char* armature;
    const char* exportFile;
    std::vector<std::pair<const char*, const char*>> atlases; // image, index
};

const AnimationFiles& filesOf(int kind)
{
    static const AnimationFiles own{"RoomLoading",
                                    "RoomLoading/RoomLoading.ExportJson",
                                    {{"RoomLoading/RoomLoading0.png", "RoomLoading/RoomLoading0.plist"},
                                     {"RoomLoading/RoomLoading1.png", "RoomLoading/RoomLoading1.plist"}}};
    static const AnimationFiles other{"XianGuangLoading",
                                      "XianGuangLoading/XianGuangLoading.ExportJson",
                                      {{"XianGuangLoading/XianGuangLoading0.png", "XianGuangLoading/XianGuangLoading0.plist"}}};
    // Every kind but the own-room one gets the second set; callers keep kNoAnimationKind away from
    // here.
    return kind == RoomLoadingLayer::kOwnRoomKind ? own : other;
}

// Kept across loading screens so a player waiting through several loads sees new tips.
std::size_t& tipIndex()
{
    static std::size_t index = 0;
    return index;
}

// Insets given as left, right, top, bottom, turned into the picture's centre rectangle.
engine::Rect centreOf(float width, float height, float left, float right, float top, float bottom)
{
    // For the 32 by 30 bar background with insets 12, 12, 8 and 6 this gives x 12, y 8, width 8
    // and height 16: the part that stretches while the borders keep their size.
    return {left, top, width - left - right, height - top - bottom};
}

} // namespace

RoomLoadingLayer* RoomLoadingLayer::create(const engine::Size& size, int kind)
{
    auto* layer = new RoomLoadingLayer();
    if (layer->init() && layer->initWithKind(size, kind)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

std::size_t RoomLoadingLayer::currentTipIndex()
{
    return tipIndex();
}

bool RoomLoadingLayer::initWithKind(const engine::Size& size, int kind)
{
    // An unknown kind is treated as another user's room, so kind_ holds one of three known values
    // from here on.
    kind_ = kind == kOwnRoomKind || kind == kNoAnimationKind ? kind : kOtherRoomKind;
    size_ = size;
    setContentSize(size);
    addChild(engine::LayerColor::create(kBackgroundColor, size.width, size.height), -1);

    const float centreX = size.width / 2, centreY = size.height / 2;
    auto* background = engine::ui::NineSliceSprite::create("LoadingBar/loadingbig_progress_bg.png",
                                                            centreOf(32, 30, 12, 12, 8, 6));
    // A missing picture is not an error: the screen goes on without it, which is why the members
    // are checked before use elsewhere.
    if (background) {
        background->setContentSize({kBarWidth, kBarHeight});
        background->setAnchorPoint({0.5f, 1.0f});
        background->setPosition(centreX, centreY - kBarTop);
        addChild(background, 1);
        barBackground_ = background;
    }
    bar_ = engine::ui::LoadingBar::create("LoadingBar/loadingbig_progress.png", 5);
    if (bar_) {
        bar_->setScale9Enabled(true);
        bar_->setCapInsets(centreOf(24, 26, 10, 10, 4, 6));
        // The bar lies kBarInset inside its background on each side, except that it is 2 higher
        // and its top is raised by 1, so it reaches one unit further both up and down.
        bar_->setContentSize({kBarWidth - 2 * kBarInset, kBarHeight - 2 * kBarInset + 2});
        bar_->setAnchorPoint({0.5f, 1.0f});
        bar_->setPosition(centreX, centreY - kBarTop - kBarInset + 1);
        addChild(bar_, 2);
    }
    percent_ = engine::ui::AtlasLabel::create("0", "loadingbig_number.png", 24, 38, '0');
    if (percent_) {
        // The number is anchored at its right edge and the sign at its left, so one shared
        // position keeps them side by side however many digits there are.
        percent_->setAnchorPoint({1.0f, 0.5f});
        addChild(percent_, 2);
    }
    auto* sign = engine::Sprite::create("loadingbig_symbol.png");
    if (sign) {
        sign->setAnchorPoint({0.0f, 0.5f});
        addChild(sign, 2);
        sign_ = sign;
    }
    tip_ = engine::Label::createWithTTF(loadingTipAt(tipIndex()), kGameFontFile, 32);
    if (tip_) {
        tip_->setTextColor(kTipColor);
        tip_->setAnchorPoint({0.5f, 0.0f});
        tip_->setPosition(centreX, kTipBottom);
        addChild(tip_, 2);
    }
    // Must come last, as it is what gives the number and the sign their position.
    setProgress(0);
    return true;
}

void RoomLoadingLayer::setProgress(int percent)
{
    progress_ = std::clamp(percent, 0, 100);
    // The bar never shows less than 5 percent, though the number does: at 0 the text reads "0"
    // beside a short piece of bar.
    if (bar_) bar_->setPercent(static_cast<float>(std::max(progress_, 5)));
    if (percent_) {
        percent_->setString(std::to_string(progress_));
        // A digit is 24 wide and the offset grows by half of that per digit, so the number stays
        // centred: "7" spans 4 to 28, "45" spans -8 to 40 and "100" spans -20 to 52, each with its
        // middle at 16.
        const float offset = progress_ >= 100 ? 52 : (progress_ < 10 ? 28 : 40);
        const engine::Vec2 at{size_.width / 2 + offset, size_.height / 2 - kPercentY};
        percent_->setPosition(at);
        if (sign_) sign_->setPosition(at);
    }
}

void RoomLoadingLayer::startAnimation()
{
    if (kind_ != kNoAnimationKind) playAnimation();
    schedule([this](float) { showNextTip(); }, kTipInterval, kTipKey);
}

void RoomLoadingLayer::playAnimation()
{
    const AnimationFiles& files = filesOf(kind_);
    // The files have to be registered before the armature is created from them. The flag also
    // tells releaseAnimation() that there is something to free.
    if (!filesLoaded_) {
        auto& manager = engine::armature::ArmatureDataManager::getInstance();
        for (const auto& [image, index] : files.atlases) {
            manager.addArmatureFileInfo(image, index, files.exportFile);
        }
        filesLoaded_ = true;
    }
    // A second start keeps the armature that is already there.
    if (animation_) return;
    if (auto* armature = engine::armature::Armature::create(files.armature)) {
        // Stood on its lowest point, so however tall the picture it stays clear of the bar.
        armature->setAnchorPoint({0.5f, 0.0f});
        armature->setPosition(size_.width / 2, size_.height / 2 - kBarTop + kAnimationGap);
        addChild(armature, 1);
        if (armature->getAnimation()) armature->getAnimation()->playWithIndex(0, -1, 1);
        animation_ = armature;
    } else {
        engine::log("RoomLoadingLayer: armature %s could not be built", files.armature);
    }
}

void RoomLoadingLayer::showNextTip()
{
    // The index moves on even when there is no label, and it outlives this layer, so the next
    // loading screen starts from here.
    tipIndex() = nextLoadingTipIndex(tipIndex());
    if (!tip_) return;
    // A change still under way is stopped first, so that two of them never work on the label's
    // text and opacity together.
    tip_->stopActionByTag(kTipActionTag);
    const std::size_t index = tipIndex();
    engine::Label* tip = tip_;
    auto* change = engine::Sequence::create(engine::FadeOut::create(0.3f),
                                            engine::CallFunc::create([tip, index] {
                                                tip->setString(loadingTipAt(index));
                                                // The fade has left the label fully transparent;
                                                // without this the new tip would stay invisible.
                                                tip->setOpacity(255);
                                            }),
                                            engine::Blink::create(0.35f, 1));
    change->setTag(kTipActionTag);
    tip_->runAction(change);
}

void RoomLoadingLayer::stopTips()
{
    // Only stops new tips from being chosen; a change already running on the label still plays to
    // its end.
    unschedule(kTipKey);
}

void RoomLoadingLayer::releaseAnimation()
{
    // Nothing was registered or it is already freed, so calling this twice does no harm.
    if (!filesLoaded_) return;
    // The armature goes before the data it was built from. With the flag cleared below, a later
    // startAnimation() registers the files again.
    if (animation_) {
        animation_->removeFromParent();
        animation_ = nullptr;
    }
    engine::armature::ArmatureDataManager::getInstance().removeArmatureFileInfo(filesOf(kind_).exportFile);
    filesLoaded_ = false;
}
