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

// Draws a node that stays where it lives. Taking the room layer out of its scene would run its
// exit steps, and the room scene clears its decoration sprites on exit: the picture would show
// a bare room, and the sprites on screen afterwards would be new ones.
class LentNode : public engine::Node {
public:
    static LentNode* create(engine::Node* lent)
    {
        auto* node = new LentNode();
        node->lent_ = lent;
        node->autorelease();
        return node;
    }
    void draw(engine::Renderer& renderer, const engine::AffineTransform& nodeToWorld) override
    {
        if (lent_) lent_->visit(renderer, nodeToWorld);
    }

private:
    engine::RefPtr<engine::Node> lent_;
};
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
    const float scaleX = room->getScaleX(), scaleY = room->getScaleY();
    const engine::Vec2 position = room->getPosition();

    room->setScale(0.45f);
    room->setPosition({-680, -368});
    engine::RefPtr<engine::ui::Layout> layout = engine::ui::Layout::create();
    layout->setContentSize(kPictureSize);
    layout->addChild(LentNode::create(room.get()));
    saveRoom(layout.get(), kPictureSize);
    if (engine::RefPtr<Character> avatar = CharacterManager::getInstance()->getMyself("host")) {
        avatar->setRoleScale(0.5f);
        avatar->setDirection(false, true);
        const engine::Size role = avatar->getRoleSize();
        avatar->setPosition({640 - role.width / 3, -role.height / 5});
        layout->addChild(avatar.get());
    }
    saveRoomAndRole(layout.get(), kPictureSize);

    // Both pictures are drawn by now: the room is shown in its own scene as it was.
    room->setScaleX(scaleX);
    room->setScaleY(scaleY);
    room->setPosition(position);
}

void RoomShareScene::saveRoom(engine::Node* node, const engine::Size& size) { UploadH5Manager::getInstance()->generateRoom(node, size); }

void RoomShareScene::saveRoomAndRole(engine::Node* node, const engine::Size& size) { snapshotToPreview(node, size, kPreviewFile); }
