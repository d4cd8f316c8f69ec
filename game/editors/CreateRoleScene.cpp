// The gender choice: four buttons, then the style screen with a cross-fade.
#include "game/editors/CreateRoleScene.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "game/editors/CreateStyleScene.h"

namespace {

// Shows the gender choice and passes the role record on to the style screen. createSceneWithUID
// builds the layer and fills in the two account fields; a released button then sets the gender and
// pushes CreateStyleScene with the record. This scene stays on the director's stack underneath, so
// popping the style screen returns here.
constexpr float kFadeSeconds = 0.5f;

} // namespace

engine::Scene* CreateRoleScene::createSceneWithUID(int64_t uid, uint32_t uin)
{
    // init() runs inside create(), so the uid and uin are still zero there and are set afterwards.
    CreateRoleScene* layer = create();
    if (!layer) return nullptr;
    layer->setUID(uid);
    layer->setUIN(uin);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

CreateRoleScene* CreateRoleScene::create()
{
    auto* layer = new CreateRoleScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // Nothing else holds the layer when init() fails, so it is deleted directly; on success
    // autorelease() gives up the creator's reference and the scene's addChild keeps the layer
    // alive.
    delete layer;
    engine::log("CreateRoleScene: %s could not be built", kLayoutFile);
    return nullptr;
}

CreateRoleScene* CreateRoleScene::fromScene(engine::Scene* scene)
{
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<CreateRoleScene*>(child)) return layer;
    }
    return nullptr;
}

bool CreateRoleScene::init()
{
    if (!engine::Layer::init()) return false;
    record_.gender = 1;
    record_.nickname = "ONE_PIECE";

    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile(kLayoutFile, size);
    if (!root) return false;
    addChild(root);
    engine::ui::Widget* panel = root->seekWidgetByTag(kPanelTag);
    if (!panel) {
        engine::log("CreateRoleScene: %s has no tag %d", kLayoutFile, kPanelTag);
        // A missing panel still counts as built: the layout shows, but no gender button is wired.
        return true;
    }
    // Each listener keeps its own gender value and acts on ENDED, so a press that is cancelled
    // chooses nothing.
    auto wire = [this, panel](int tag, int8_t gender, bool zoom) {
        auto* button = dynamic_cast<engine::ui::Button*>(panel->seekWidgetByTag(tag));
        if (!button) {
            engine::log("CreateRoleScene: %s has no button %d", kLayoutFile, tag);
            return;
        }
        if (zoom) button->setPressedActionEnabled(true);
        button->addTouchEventListener([this, gender](engine::Ref*, engine::ui::Widget::TouchEventType type) {
            if (type == engine::ui::Widget::TouchEventType::ENDED) chooseGender(gender);
        });
    };
    // Two buttons stand for each gender: tags 95 and 763 give 0, tags 96 and 764 give 1. The first
    // of each pair also gets the pressed effect.
    wire(kMaleTags[0], 0, true);
    wire(kMaleTags[1], 0, false);
    wire(kFemaleTags[0], 1, true);
    wire(kFemaleTags[1], 1, false);
    return true;
}

void CreateRoleScene::chooseGender(int8_t gender)
{
    record_.gender = gender;
    goToNextScene();
}

void CreateRoleScene::goToNextScene()
{
    engine::Scene* style = CreateStyleScene::createSceneWithRoleInfo(record_);
    // Without a style scene the gender choice stays up, with the new gender already in the record.
    if (!style) return;
    engine::Director::getInstance()->pushScene(engine::TransitionCrossFade::create(kFadeSeconds, style));
}
