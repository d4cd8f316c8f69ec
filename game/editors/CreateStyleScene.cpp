// The style screen: the random face on the stand, thrown again on demand.
#include "game/editors/CreateStyleScene.h"

#include "engine/base/Log.h"
#include "engine/label/Label.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutReader.h"
#include "game/app/GameFont.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterAI.h"
#include "game/avatar/CharacterManager.h"
#include "game/catalogue/ResTable.h"
#include "game/editors/CreateFinishScene.h"
#include "game/editors/CustomFaceScene.h"
#include "engine/scene/TransitionScene.h"

namespace {

// Proposes a random face for the new role and lets the player accept it, throw another or open the
// face editor. The record holds the chosen face parts; the avatar on the stand is brought into
// line with it by updateRoleFace. init() finds the widgets, then setRoleInfo() loads the face
// lists, draws a face and creates the avatar, so it has to come second. The editor reports back
// through the delegate methods, and accepting replaces this scene with the closing screen.
constexpr float kLabelSize = 28;
constexpr float kLabelDrop = -10;
constexpr float kAvatarY = 20;
constexpr float kFadeSeconds = 0.5f;
const engine::Color4B kDoneColor{112, 35, 1, 255};
const engine::Color4B kLabelColor{253, 248, 226, 255};

} // namespace

engine::Scene* CreateStyleScene::createSceneWithRoleInfo(const KessaHouse::Protocol_RoleInfo& record)
{
    CreateStyleScene* layer = create();
    if (!layer) return nullptr;
    // Comes after create() because setRoleInfo puts the avatar on the stand that init() looked up.
    layer->setRoleInfo(record);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

CreateStyleScene* CreateStyleScene::create()
{
    auto* layer = new CreateStyleScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    engine::log("CreateStyleScene: %s could not be built", kLayoutFile);
    return nullptr;
}

CreateStyleScene* CreateStyleScene::fromScene(engine::Scene* scene)
{
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<CreateStyleScene*>(child)) return layer;
    }
    return nullptr;
}

// Gives null, with a log line, for a missing panel, a missing tag or a widget that is not a
// button. Callers test the result and leave that button unwired.
engine::ui::Button* CreateStyleScene::findButton(engine::ui::Widget* panel, int tag)
{
    auto* button = panel ? dynamic_cast<engine::ui::Button*>(panel->seekWidgetByTag(tag)) : nullptr;
    if (!button) engine::log("CreateStyleScene: %s has no button %d", kLayoutFile, tag);
    return button;
}

bool CreateStyleScene::init()
{
    if (!engine::Layer::init()) return false;
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile(kLayoutFile, size);
    if (!root) return false;
    addChild(root);

    engine::ui::Widget* backPanel = root->seekWidgetByTag(kBackPanelTag);
    if (!backPanel) engine::log("CreateStyleScene: %s has no tag %d", kLayoutFile, kBackPanelTag);
    if (engine::ui::Button* back = backPanel ? findButton(backPanel, kBackTag) : nullptr) {
        // Popping uncovers the scene that pushed this one, the gender choice. The listener
        // captures nothing because it needs no state of this layer.
        back->addTouchEventListener([](engine::Ref*, engine::ui::Widget::TouchEventType type) {
            if (type == engine::ui::Widget::TouchEventType::ENDED) engine::Director::getInstance()->popScene();
        });
    }

    engine::ui::Widget* panel = root->seekWidgetByTag(kPanelTag);
    if (!panel) {
        engine::log("CreateStyleScene: %s has no tag %d", kLayoutFile, kPanelTag);
        // The screen still opens with just its back button; stand_ stays null and setRoleInfo then
        // adds the avatar to the layer itself.
        return true;
    }
    stand_ = panel->seekWidgetByTag(kStandTag);
    if (!stand_) engine::log("CreateStyleScene: %s has no tag %d", kLayoutFile, kStandTag);

    if (engine::ui::Button* done = findButton(panel, kDoneTag)) {
        done->setPressedActionEnabled(true);
        addLabel(done, "使用形象", false);
        done->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
            if (type == engine::ui::Widget::TouchEventType::ENDED) doneButtonClicked();
        });
    }
    if (engine::ui::Button* random = findButton(panel, kRandomTag)) {
        random->setPressedActionEnabled(true);
        addLabel(random, "随机形象", true);
        random->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
            if (type == engine::ui::Widget::TouchEventType::ENDED) randomButtonClicked();
        });
    }
    if (engine::ui::Button* custom = findButton(panel, kCustomTag)) {
        custom->setPressedActionEnabled(true);
        addLabel(custom, "自定义", true);
        custom->addTouchEventListener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
            if (type == engine::ui::Widget::TouchEventType::ENDED) customButtonClicked();
        });
    }
    return true;
}

// The label becomes a child of the button, so its position is in the button's own coordinates. On
// a button 200 by 80, a label underneath has its top centre at (100, -10), and one inside is
// centred at (100, 40).
void CreateStyleScene::addLabel(engine::ui::Button* button, const char* text, bool underneath)
{
    engine::Label* label = engine::Label::createWithTTF(text, kGameFontFile, kLabelSize, {0, 0},
                                                        engine::TextHAlignment::CENTER);
    if (!label) return;
    const engine::Size size = button->getContentSize();
    if (underneath) {
        // Under the button: the label's top centre hangs just below its bottom edge.
        label->setTextColor(kLabelColor);
        label->setAnchorPoint({0.5f, 1.0f});
        label->setPosition(size.width / 2, kLabelDrop);
    } else {
        label->setTextColor(kDoneColor);
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(size.width / 2, size.height / 2);
    }
    button->addChild(label);
}

// The order matters: the lists must match the gender before a face is drawn from them, and the
// record must have its face and be registered under the own user ID before getMyself is asked for
// the avatar.
void CreateStyleScene::setRoleInfo(const KessaHouse::Protocol_RoleInfo& record)
{
    record_ = record;
    reloadDataSource(record_.gender);
    generateRandomFace();
    CharacterManager* manager = CharacterManager::getInstance();
    manager->setOwnUserId(record_.uid);
    manager->addCharacterModel(record_);
    // Takes the earlier avatar off the screen, so a second call does not leave two of them on the
    // stand.
    if (avatar_) avatar_->removeFromParent();
    avatar_ = manager->getMyself("shop");
    if (avatar_ && stand_) {
        avatar_->setPosition(stand_->getContentSize().width / 2, kAvatarY);
        stand_->addChild(avatar_);
    } else if (avatar_) {
        addChild(avatar_);
    }
}

// Replaces the lists with the sorted items for this gender; the record's current face is left as
// it is until the next draw.
void CreateStyleScene::reloadDataSource(int gender)
{
    lists_ = face::sortFaceItems(ResTable::getInstance()->getFaceItems(face::faceSexForGender(gender)));
}

// Changes the record but not the avatar. Once the avatar exists, updateRoleFace must follow for
// the new face to show.
void CreateStyleScene::generateRandomFace()
{
    face::generateRandomFace(record_, lists_, CharacterAI::random());
}

void CreateStyleScene::updateRoleFace()
{
    if (!avatar_) return;
    ResTable* table = ResTable::getInstance();
    const int64_t order[] = {record_.part10, record_.part4, record_.part6, record_.part11, record_.part7};
    for (int64_t id : order) {
        // An ID the table does not know is skipped, so the avatar keeps whatever part it had in
        // that place.
        if (ClothingMaterial* item = table->getFaceItemById(static_cast<int>(id))) avatar_->changeFace(item);
    }
}

void CreateStyleScene::randomButtonClicked()
{
    generateRandomFace();
    updateRoleFace();
}

void CreateStyleScene::onEnter()
{
    // Runs on the first entry and again when the face editor is popped, by which time
    // faceSceneDidSave has updated the record or faceSceneDidCancel has left it alone.
    engine::Layer::onEnter();
    // The face editor works on the same avatar model; its result shows again here.
    updateRoleFace();
}

void CreateStyleScene::customButtonClicked()
{
    // The editor calls back to this layer, which must therefore outlive it. Pushing rather than
    // replacing keeps this scene on the stack while the editor is open.
    if (engine::Scene* editor = CustomFaceScene::createScene(record_, this)) {
        engine::Director::getInstance()->pushScene(editor);
    }
}

// The record was never touched by the editor, which works on its own copy, so closing it is
// enough.
void CreateStyleScene::faceSceneDidCancel(CustomFaceScene*)
{
    engine::Director::getInstance()->popScene();
}

void CreateStyleScene::faceSceneDidSave(CustomFaceScene*, const KessaHouse::Protocol_RoleInfo& record)
{
    // Takes over the face through copyFace instead of assigning the whole record. It happens
    // before the pop so that onEnter finds the new parts.
    face::copyFace(record_, record);
    engine::Director::getInstance()->popScene();
}

void CreateStyleScene::doneButtonClicked()
{
    // The closing screen has no way back: it takes this screen's place.
    if (engine::Scene* finish = CreateFinishScene::createSceneWithRoleInfo(record_)) {
        engine::Director::getInstance()->replaceScene(engine::TransitionCrossFade::create(kFadeSeconds, finish));
    }
}
