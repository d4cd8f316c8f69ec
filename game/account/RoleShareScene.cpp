// The outfit share panel: the avatar on its background, the preview and the web-page picture.
#include "game/account/RoleShareScene.h"

#include "engine/render/TextureCache.h"
#include "engine/sprite/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/account/UploadH5Manager.h"
#include "game/avatar/Character.h"
#include "game/avatar/CharacterManager.h"

namespace {
// Fills a share panel from a layout file and draws the pictures that go with it. initScene()
// connects the widgets once; generateSnap() then puts the player's avatar on a background chosen
// by gender. That composition is saved through snapshotToPreview(), while the preview character
// alone goes to UploadH5Manager for the web page.
constexpr int kBackTag = 34;
constexpr int kContentTag = 40;
constexpr int kSendTag = 36;
constexpr int kTextTag = 37;
constexpr int kPreviewTag = 42;
} // namespace

RoleShareScene* RoleShareScene::create()
{
    auto* scene = new RoleShareScene();
    if (!scene->initScene()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool RoleShareScene::initScene()
{
    if (!initPanel(kLayoutFile)) return false;
    engine::ui::Widget* content = root_->seekWidgetByTag(kContentTag);
    if (!content) return false;
    // The back button is sought in the whole layout, the other widgets inside the content panel. A
    // widget of the wrong type becomes null in the cast, and a false result makes create() return
    // null.
    if (!wire(root_->seekWidgetByTag(kBackTag), dynamic_cast<engine::ui::Button*>(content->seekWidgetByTag(kSendTag)),
              dynamic_cast<engine::ui::ImageView*>(content->seekWidgetByTag(kPreviewTag))))
        return false;
    addPanelLabel(content->seekWidgetByTag(kTextTag), "哇 好闪亮呢！", 40);
    pictures_.insert(pictures_.end(), {"userinterface/xiaoxi_background.png", "userinterface/qiandao_fabu_succeed_star_left.png",
                                       "userinterface/qiandao_fabu_succeed_star_right.png",
                                       "userinterface/qiandao_fabu_kessapicture_overlay.png"});
    return true;
}

std::string RoleShareScene::postText() const
{
    return UploadH5Manager::roleText(CharacterManager::getInstance()->getMyGender());
}

void RoleShareScene::generateSnap(Character* preview)
{
    engine::TextureCache::getInstance().removeUnusedTextures();
    // Gender 1 takes the girl picture; every other value takes the boy picture.
    const char* picture = CharacterManager::getInstance()->getMyGender() == 1
                              ? "userinterface/qiandao_fabu_kessapicture_bg_girl.png"
                              : "userinterface/qiandao_fabu_kessapicture_bg_boy.png";
    engine::RefPtr<engine::Sprite> background = engine::Sprite::create(picture);
    if (!background || !preview) return;
    pictures_.push_back(picture);
    const engine::Size size = background->getContentSize();
    // A separate avatar copies the pose of the preview, so the preview keeps its own parent and
    // position. If there is none, the background is saved alone.
    if (engine::RefPtr<Character> avatar = CharacterManager::getInstance()->getMyself("host")) {
        avatar->setRoleScale(1);
        avatar->setDirection(preview->isLeft(), preview->isFront());
        avatar->hideShadow();
        avatar->setAnchorPoint({0.5f, 0.0f});
        avatar->setPosition({size.width * 0.5f, 50});
        background->addChild(avatar.get());
    }
    background->setAnchorPoint({0.5f, 0.0f});
    // With the anchor at the middle of the bottom edge, half the width puts the left edge at 0: a
    // 640 wide picture is placed at 320 and fills its snapshot exactly.
    background->setPosition({size.width * 0.5f, 0});
    saveRoleWithBack(background.get(), size);
    saveRole(preview, preview->getRoleSize());
}

void RoleShareScene::saveRole(Character* avatar, const engine::Size& size) { UploadH5Manager::getInstance()->generateRole(avatar, size); }

void RoleShareScene::saveRoleWithBack(engine::Node* node, const engine::Size& size) { snapshotToPreview(node, size, kPreviewFile); }
