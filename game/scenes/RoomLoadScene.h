// The loading screen every way into a room goes through: ten steps, a progress bar, retries.
#pragma once

#include "engine/base/RefPtr.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Layer.h"
#include "game/catalogue/ResRequest.h"
#include "game/catalogue/ResTable.h"
#include "game/scenes/RoomLoadConfig.h"

#include <functional>
#include <string>

namespace engine {
class EventListenerCustom;
class LayerColor;
class Scene;
} // namespace engine
class DialogLayer;
class RoomLoadingLayer;

class RoomLoadScene : public engine::Layer {
public:
    static constexpr int kStepCount = 10;
    static constexpr int kErrorLimit = 6;
    static constexpr float kTransition = 0.5f;

    static engine::Scene* createScene(const RoomLoadConfig& config);
    static engine::Scene* createScene(int64_t uid, bool loadRoom, bool loadRole, bool loadHost, bool loadFriends,
                                      bool checkResList);
    static RoomLoadScene* create(const RoomLoadConfig& config);
    ~RoomLoadScene() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

    void downloadNext();
    void downloadWithCommand(int step);
    void setProgress(int percent);
    void handleNexoNetworkError(int code, const std::string& message);
    static int getProportionSum(int step);
    // The text of a server step's failure dialog for a host error code.
    static std::string networkErrorText(int code, const std::string& message);
    // The text of the download failure dialog for the download's error text.
    static std::string downloadErrorText(const std::string& error);

    const RoomLoadConfig& getConfig() const { return config_; }
    int getStep() const { return step_; }
    int getErrorCount() const { return errorCount_; }
    bool isErrorDialogShown() const { return errorGuard_; }
    DialogLayer* getDialog() const { return dialog_; }
    RoomLoadingLayer* getLoadingLayer() const { return loading_; }
    const ResTable::RequestList& getPendingRequests() const { return requests_; }
    const std::string& getBatchTag() const { return batchTag_; }

private:
    explicit RoomLoadScene(const RoomLoadConfig& config) : config_(config) {}
    bool initScene();

    void downloadResourceListInfo();
    void downloadCategoryResource();
    void loadRole();
    void uploadRole();
    void loadRoom();
    void uploadRoom();
    void loadFriend();
    void loadFriendList();
    void downloadResourceCharacter();
    void downloadResourceDecoration();
    void buildVisitorRole();

    // Listens, once per request kind, for the answer of a step's server request.
    void listen(engine::RefPtr<engine::EventListenerCustom>& listener, const char* event, const char* failure,
                void (RoomLoadScene::*onSuccess)());
    void onResTableLoaded();
    void onRoomLoaded();
    void onFriendLoaded();
    void startBatch(ResTable::RequestList requests, const std::string& tag);
    void downloadResourceNext();
    void batchDone();
    void onDownloadSucceed(engine::Ref* object);
    void onDownloadFail(engine::Ref* object);
    void showErrorDialog(const std::string& text, bool withCancel, int retryStep, bool retryDownload);
    void leaveDialog(bool retryDownload, int retryStep);
    void backToLogin();
    void enterRoom();
    // Runs `work` on the main thread, only while this screen still runs.
    void later(std::function<void()> work);

    RoomLoadConfig config_;
    int step_ = 0;
    engine::RefPtr<engine::EventListenerCustom> roomListener_, friendRoleListener_, friendListListener_,
        roleListener_, resTableListener_;
    ResTable::RequestList requests_;
    int batchTotal_ = 0;
    std::string batchTag_;
    bool queueCleared_ = false;
    bool errorGuard_ = false;
    int errorCount_ = 0;
    bool observing_ = false;
    bool leaving_ = false;
    RoomLoadingLayer* loading_ = nullptr; // child
    engine::LayerColor* backdrop_ = nullptr; // child while a dialog shows
    DialogLayer* dialog_ = nullptr;          // inside the backdrop
};
