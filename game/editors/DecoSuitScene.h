// The suit preview: fetches the packages a decoration suit needs, then shows its room to apply or leave.
#pragma once

#include "engine/base/RefPtr.h"
#include "game/catalogue/ResTable.h"
#include "game/room/DecorationSuit.h"
#include "game/room/ScrollMapScene.h"

#include <string>

namespace engine {
class LayerColor;
class Scene;
namespace ui {
class Layout;
}
} // namespace engine
class DecoSuitSceneDelegate;
class DialogLayer;
class PushButton;
class RoomLoadingLayer;

class DecoSuitScene : public ScrollMapScene {
public:
    static constexpr const char* kDownloadTag = "DecoSuitScene::DownloadTagDecorationSuit";
    static constexpr float kMapWidth = 2000;
    static constexpr float kMapHeight = 1000;
    static constexpr int kErrorLimit = 6;
    static constexpr const char* kCancelSuffix = "\n点击取消回到装修界面。";

    // A scene holding the preview of `suit`; none without a suit or when the preview cannot
    // be built.
    static engine::Scene* createScene(DecorationSuit* suit, DecoSuitSceneDelegate* delegate);
    static DecoSuitScene* create(DecorationSuit* suit);
    ~DecoSuitScene() override;

    engine::Node* loadBackground() override { return nullptr; }
    RoomItemList loadRoomItems() override { return {}; }

    using ScrollMapScene::init;
    virtual bool init(DecorationSuit* suit);
    virtual DecoSuitSceneDelegate* getSuitDelegate() const { return suitDelegate_; }
    virtual void setSuitDelegate(DecoSuitSceneDelegate* delegate) { suitDelegate_ = delegate; }

    void onEnter() override;
    void onExitTransitionDidStart() override;

    // Puts copies of the suit's items into the room content in place of everything there.
    bool addDecorationSuitToRoom(DecorationSuit* suit);
    void processSuit(DecorationSuit* suit);
    void downloadResourceNext();
    void setProgress(int percent);
    // Counts a failure; true (and the count back at 0) when it reached the limit.
    bool increaseErrorCount();

    void onResourceDownloadSucceed(engine::Ref* response);
    void onResourceDownloadFail(engine::Ref* response);
    void onResourceDownloadAllDone(engine::Ref* sender);

    // The dialog text for a failed download's error text.
    static std::string downloadErrorText(const std::string& error);

    DecorationSuit* getSuit() const { return suit_.get(); }
    RoomLoadingLayer* getLoadingLayer() const { return loading_; }
    engine::ui::Layout* getButtonPanel() const { return buttonPanel_; }
    PushButton* getApplyButton() const { return applyButton_; }
    PushButton* getCancelButton() const { return cancelButton_; }
    const ResTable::RequestList& getPendingRequests() const { return requests_; }
    int getTotal() const { return total_; }
    int getErrorCount() const { return errorCount_; }
    // The failure dialog on screen, or none.
    DialogLayer* getDialog() const { return dialog_; }

private:
    DecoSuitScene() = default;
    void buildButtonPanel();
    void showFailure(const std::string& message, bool limitReached);
    void retryAfterDialog();
    void cancelFromDialog();
    void apply();
    void leave();
    // The pending request a download notification answers, when it is one of this preview's.
    ResRequest* pendingRequestOf(engine::Ref* response) const;

    DecoSuitSceneDelegate* suitDelegate_ = nullptr;
    engine::RefPtr<DecorationSuit> suit_;
    RoomLoadingLayer* loading_ = nullptr;       // child
    engine::ui::Layout* buttonPanel_ = nullptr; // child
    PushButton* applyButton_ = nullptr;         // in the panel
    PushButton* cancelButton_ = nullptr;        // in the panel
    ResTable::RequestList requests_;
    int total_ = 0;
    int errorCount_ = 0;
    int errorLimit_ = kErrorLimit;
    engine::LayerColor* backdrop_ = nullptr; // child while a dialog shows
    DialogLayer* dialog_ = nullptr;          // inside the backdrop
    bool observing_ = false;
    bool leaving_ = false;
};
