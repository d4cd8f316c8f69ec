// The room share panel: the lent room layer, the web-page picture and the preview.
#include "game/account/RoomShareScene.h"

#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/account/UploadH5Manager.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterManager.h"

namespace {
constexpr int kBackTag = 5;
constexpr int kSendTag = 7;
constexpr int kTextTag = 8;
constexpr int kPreviewTag = 44;
const engine::Size kPictureSize{640, 481};
} // namespace

RoomShareScene* RoomShareScene::create()
{
    auto* scene = new RoomShareScene();
    if (!scene->initScene()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool RoomShareScene::initScene()
{
    if (!initPanel(kLayoutFile)) return false;
    if (!wire(root_->seekWidgetByTag(kBackTag), dynamic_cast<engine::ui::Button*>(root_->seekWidgetByTag(kSendTag)),
              dynamic_cast<engine::ui::ImageView*>(root_->seekWidgetByTag(kPreviewTag))))
        return false;
    addPanelLabel(root_->seekWidgetByTag(kTextTag), "新装修了房间，快喊小伙伴们来参观吧！", 25);
    pictures_.push_back("userinterface/sharehouse_kessapic_overlay.png");
    return true;
}

void RoomShareScene::generateSnap(engine::Node* roomLayer)
{
    engine::TextureCache::getInstance().removeUnusedTextures();
    if (!roomLayer) return;
    engine::RefPtr<engine::Node> room(roomLayer);
    engine::Node* parent = room->getParent();
    const int order = room->getLocalZOrder();
    const float scaleX = room->getScaleX(), scaleY = room->getScaleY();
    const engine::Vec2 position = room->getPosition();

    room->removeFromParent();
    room->setScale(0.45f);
    room->setPosition({-680, -368});
    engine::RefPtr<engine::ui::Layout> layout = engine::ui::Layout::create();
    layout->setContentSize(kPictureSize);
    layout->addChild(room.get());
    saveRoom(layout.get(), kPictureSize);
    if (engine::RefPtr<Character> avatar = CharacterManager::getInstance()->getMyself("host")) {
        avatar->setRoleScale(0.5f);
        avatar->setDirection(false, true);
        const engine::Size role = avatar->getRoleSize();
        avatar->setPosition({640 - role.width / 3, -role.height / 5});
        layout->addChild(avatar.get());
    }
    saveRoomAndRole(layout.get(), kPictureSize);

    // Given back before the panel shows: the room is drawn in its own scene again.
    room->removeFromParent();
    room->setScaleX(scaleX);
    room->setScaleY(scaleY);
    room->setPosition(position);
    if (parent) parent->addChild(room.get(), order);
}

void RoomShareScene::saveRoom(engine::Node* node, const engine::Size& size) { UploadH5Manager::getInstance()->generateRoom(node, size); }

void RoomShareScene::saveRoomAndRole(engine::Node* node, const engine::Size& size) { snapshotToPreview(node, size, kPreviewFile); }
