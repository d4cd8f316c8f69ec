// The first-use guides: their layouts, hit widgets, hints and settings flags.
#include "game/scenes/IndexGuideLayer.h"

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/SettingsKeys.h"

namespace {

// What sets one guide apart: its layout file, the tag of the widget that takes the tap and carries
// the hint, the armature's name, and the settings key of its flag.
struct GuideInfo {
    const char* layout;
    int hitTag;
    const char* armature;
    const char* key;
};

const GuideInfo& infoOf(IndexGuideLayer::Kind kind)
{
    // The rows stand in the order of IndexGuideLayer::Kind, because the kind is used directly as
    // the index, without a range check. IndexRoomRandomLayer, for example, is 3 and picks the
    // fourth row. A new kind needs its row at the same position.
    static const GuideInfo guides[] = {
        {"IndexZhuangbaiUI_1.json", 6, "IndexRoomBoyAnimation1", IndexZhuangbaiLayerIsPlayed},
        {"IndexZhuangbaiDecoUI_1.json", 6, "IndexRoomDecoAnimation", IndexZhuangbaiDecoLayerIsPlayed},
        {"IndexRoomClosetUI_1.json", 10, "IndexRoomClosetFemale", IndexZhuangbaiClosetLayerIsPlayed},
        {"IndexRoomRandomUI_1.json", 14, "IndexRoomRandom", IndexRoomRandomLayerIsPlayed},
        {"IndexRoomCheckInUI_1.json", 6, "IndexRoomCheckIn", IndexRoomCheckInLayerIsPlayed},
        {"IndexDecoAddUI_1.json", 111, "IndexDecoAddAnimation", IndexDecoAddLayerIsPlayed},
    };
    return guides[kind];
}

} // namespace

IndexGuideLayer* IndexGuideLayer::create(Kind kind, bool male)
{
    auto* guide = new IndexGuideLayer();
    if (guide->init() && guide->initGuide(kind, male)) {
        guide->autorelease();
        return guide;
    }
    // Also reached after a partly finished initGuide; the destructor then unregisters the armature
    // file only if exportFile_ was set.
    delete guide;
    return nullptr;
}

const char* IndexGuideLayer::settingsKey(Kind kind)
{
    return infoOf(kind).key;
}

bool IndexGuideLayer::isPlayed(Kind kind)
{
    // A key that was never written reads as false, so the guide counts as not yet played.
    return engine::UserDefault::getInstance()->getBoolForKey(settingsKey(kind), false);
}

void IndexGuideLayer::setPlayed(Kind kind)
{
    // The tap handler in initGuide does not do this; setting the flag is up to whoever shows the
    // guide.
    engine::UserDefault::getInstance()->setBoolForKey(settingsKey(kind), true);
}

bool IndexGuideLayer::initGuide(Kind kind, bool male)
{
    kind_ = kind;
    const GuideInfo& info = infoOf(kind);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    setContentSize(visible);
    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile(info.layout, visible);
    if (!root) {
        engine::log("IndexGuideLayer: %s could not be loaded", info.layout);
        return false;
    }
    addChild(root);
    // This widget is both the tap target and the parent of the animation, so the guide cannot work
    // without it.
    hit_ = root->seekWidgetByTag(info.hitTag);
    if (!hit_) {
        engine::log("IndexGuideLayer: %s has no widget %d", info.layout, info.hitTag);
        return false;
    }
    // Only the closet guide has a second variant; for the other kinds male has no effect.
    const std::string name = kind == IndexZhuangbaiClosetLayer && male ? "IndexRoomClosetMale" : info.armature;
    // Folder and files share the armature's name, as in
    // Animation/IndexRoomRandom/IndexRoomRandom0.png.
    const std::string folder = "Animation/" + name + "/" + name;
    exportFile_ = folder + ".ExportJson";
    // Registered before Armature::create, which looks the armature up by name.
    engine::armature::ArmatureDataManager::getInstance().addArmatureFileInfo(folder + "0.png", folder + "0.plist",
                                                                            exportFile_);
    animation_ = engine::armature::Armature::create(name);
    // A missing animation does not fail the guide: it then appears without the hint, but can still
    // be tapped.
    if (animation_) {
        const engine::Size size = hit_->getContentSize();
        animation_->setPosition(size.width / 2, size.height / 2);
        hit_->addChild(animation_);
        if (animation_->getAnimation()) animation_->getAnimation()->playWithIndex(0, -1, kLoops);
    }
    hit_->setTouchEnabled(true);
    hit_->addClickEventListener([this](engine::Ref*) {
        // Copied: the callback usually removes this guide.
        std::function<void()> tap = tap_;
        if (tap) tap();
    });
    return true;
}

IndexGuideLayer::~IndexGuideLayer()
{
    // Undoes the registration made in initGuide; the path is empty when that step was never
    // reached.
    if (!exportFile_.empty()) engine::armature::ArmatureDataManager::getInstance().removeArmatureFileInfo(exportFile_);
}
