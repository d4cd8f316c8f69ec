// The room loading sequence: its steps, its download batches and its retry dialogs.
#include "game/scenes/RoomLoadScene.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/NotificationCenter.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpResponse.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "game/app/AppVersion.h"
#include "game/app/AudioEngine.h"
#include "game/app/DialogLayer.h"
#include "game/app/EventNames.h"
#include "game/app/LaunchHooks.h"
#include "game/app/ScreenHooks.h"
#include "game/app/SettingsKeys.h"
#include "game/app/StringTool.h"
#include "game/app/UserAccount.h"
#include "game/avatar/CharacterManager.h"
#include "game/avatar/ClothingMaterial.h"
#include "game/catalogue/ResRequest.h"
#include "game/protocol/ResponseInfo.h"
#include "game/protocol/SocketProxy.h"
#include "game/room/DecorationItem.h"
#include "game/room/DecorationManager.h"
#include "game/room/RoomDecorationItem.h"
#include "game/scenes/FriendManager.h"
#include "game/scenes/LoadingDialogPresentation.h"
#include "game/scenes/MyRoomScene.h"
#include "game/scenes/RoomLoadingLayer.h"

#include <array>
#include <set>
#include <utility>

namespace {

// Entry n-1 is the percentage the bar shows when step n is done, so step n runs from
// getProportionSum(n - 1) to getProportionSum(n). Step 9, for example, moves the bar from 55 to
// 70. The values must rise and there must be one for each step.
constexpr std::array<int, RoomLoadScene::kStepCount> kProportions = {5, 20, 25, 30, 35, 45, 50, 55, 70, 100};
// Fetched in step 10 whatever the room holds, in addition to the room's own items.
constexpr int kFrameDecorationIds[] = {100110000, 100120000};
constexpr const char* kCancelSuffix = "\n点击取消回到登录界面。";

int64_t ownId()
{
    return CharacterManager::getInstance()->getOwnUserId();
}

bool visitorMode()
{
    return CharacterManager::getInstance()->getVisitorMode();
}

// Does nothing when the screen to show could not be built. The callers set leaving_ first, so
// replies that arrive during the cross fade are ignored.
void replaceWith(engine::Scene* scene)
{
    if (!scene) return;
    engine::Director::getInstance()->replaceScene(engine::TransitionCrossFade::create(RoomLoadScene::kTransition, scene));
}

} // namespace

engine::Scene* RoomLoadScene::createScene(const RoomLoadConfig& config)
{
    engine::Scene* scene = engine::Scene::create();
    // The scene comes back empty, not null, when the layer could not be built.
    if (RoomLoadScene* layer = create(config)) scene->addChild(layer);
    return scene;
}

// Five flags of the same type stand in a row here, so swapped arguments still compile; the
// RoomLoadConfig overload names each one.
engine::Scene* RoomLoadScene::createScene(int64_t uid, bool loadRoom, bool loadRole, bool loadHost, bool loadFriends,
                                          bool checkResList)
{
    RoomLoadConfig config(uid);
    config.loadRoom = loadRoom;
    config.loadRole = loadRole;
    config.loadHost = loadHost;
    config.loadFriends = loadFriends;
    config.checkResList = checkResList;
    return createScene(config);
}

RoomLoadScene* RoomLoadScene::create(const RoomLoadConfig& config)
{
    auto* scene = new RoomLoadScene(config);
    if (scene->init() && scene->initScene()) {
        // Only a fully built screen goes to the autorelease pool. A failed one is still owned here
        // alone and is deleted directly.
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

bool RoomLoadScene::initScene()
{
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    setContentSize(size);
    // A visitor without an account counts as being at home and gets the own-room animation
    // whatever uid says.
    const bool own = visitorMode() || config_.uid == ownId();
    loading_ = RoomLoadingLayer::create(size, own ? RoomLoadingLayer::kOwnRoomKind : RoomLoadingLayer::kOtherRoomKind);
    // The other methods use loading_ without a check, so a screen without it must fail here and be
    // dropped by create().
    if (!loading_) return false;
    addChild(loading_);
    return true;
}

RoomLoadScene::~RoomLoadScene()
{
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    requests_.clear();
}

void RoomLoadScene::onEnter()
{
    Layer::onEnter();
    engine::log("RoomLoadScene: enter, room of user %lld", static_cast<long long>(config_.uid));
    // Cleared for a screen that is entered again, as onExit() leaves it set and later() would then
    // drop every reply.
    leaving_ = false;
    AppVersion::getInstance()->getVersion(true);
    engine::UserDefault::getInstance()->setBoolForKey(kHasChecked, false);
    loading_->startAnimation();
}

void RoomLoadScene::onEnterTransitionDidFinish()
{
    Layer::onEnterTransitionDidFinish();
    // The observers must be in place before the first step starts, because a batch only moves on
    // through these notifications. The flag keeps a second call from registering them twice.
    if (!observing_) {
        auto* center = engine::NotificationCenter::getInstance();
        center->addObserver(this, &RoomLoadScene::onDownloadSucceed, kDownloadNotificationSucceed);
        center->addObserver(this, &RoomLoadScene::onDownloadFail, kDownloadNotificationFail);
        observing_ = true;
    }
    // step_ starts at 0, so this runs step 1. From here each step starts the next one itself, at
    // once when it has nothing to do, or from the reply or finished batch it waited for.
    downloadNext();
}

void RoomLoadScene::onExitTransitionDidStart()
{
    // From now on replies and download results are ignored, though the screen is still visible
    // while it fades out.
    leaving_ = true;
    loading_->stopTips();
    Layer::onExitTransitionDidStart();
}

void RoomLoadScene::onExit()
{
    leaving_ = true;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // The loop goes over the addresses of the members, so that the assignment below empties the
    // members themselves. listen() registers only into an empty one, so a screen entered again
    // gets fresh listeners.
    for (auto* listener : {&roomListener_, &friendRoleListener_, &friendListListener_, &roleListener_, &resTableListener_}) {
        if (*listener) dispatcher->removeEventListener(listener->get());
        *listener = nullptr;
    }
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    observing_ = false;
    loading_->releaseAnimation();
    engine::log("RoomLoadScene: exit");
    Layer::onExit();
}

void RoomLoadScene::later(std::function<void()> work)
{
    // The reference keeps the screen alive until the work has run or been dropped; the work itself
    // captures only a plain this.
    engine::RefPtr<RoomLoadScene> self = this;
    engine::runOnMainThread([self, work = std::move(work)] {
        // A reply that comes after the screen went must not touch it.
        if (self->leaving_ || !self->isRunning()) return;
        work();
    });
}

int RoomLoadScene::getProportionSum(int step)
{
    // Step 0 gives 0, which is where the bar stands when step 1 begins. Any other step out of
    // range gives 0 as well.
    return step >= 1 && step <= kStepCount ? kProportions[step - 1] : 0;
}

void RoomLoadScene::setProgress(int percent)
{
    loading_->setProgress(percent);
}

void RoomLoadScene::downloadNext()
{
    // This is the only place that advances step_. A retry calls downloadWithCommand() with the
    // step instead, so the same step runs again and none is skipped.
    ++step_;
    downloadWithCommand(step_);
}

void RoomLoadScene::downloadWithCommand(int step)
{
    // The bar goes to the start of the step, which is the end of the one before: step 6 starts at
    // 35. A repeated step puts it back there.
    setProgress(getProportionSum(step - 1));
    switch (step) {
    case 1: downloadResourceListInfo(); break;
    case 2: downloadCategoryResource(); break;
    case 3: loadRole(); break;
    case 4: uploadRole(); break;
    case 5: loadRoom(); break;
    case 6: uploadRoom(); break;
    case 7: loadFriend(); break;
    case 8: loadFriendList(); break;
    case 9: downloadResourceCharacter(); break;
    case 10: downloadResourceDecoration(); break;
    default: break;
    }
}

void RoomLoadScene::listen(engine::RefPtr<engine::EventListenerCustom>& listener, const char* event,
                           const char* failure, void (RoomLoadScene::*onSuccess)())
{
    // A retry comes through here again. A second listener for the same event would call onSuccess
    // twice for one reply and so skip a step.
    if (listener) return;
    // Only the pointer to the failure text is kept, so it must outlive the listener; the callers
    // pass static constants.
    listener = engine::EventListenerCustom::create(event, [this, failure, onSuccess](engine::EventCustom* custom) {
        const auto* info = static_cast<const ResponseInfo*>(custom->getUserData());
        // The two numbers are copied out here because the work passed to later() may run when the
        // event and its data are gone. An event without data counts as a failure with error code
        // 0.
        const int result = info ? info->result : -1;
        const int error = info ? info->errorCode : 0;
        later([this, result, error, failure, onSuccess] {
            if (result == 0) {
                (this->*onSuccess)();
            } else {
                handleNexoNetworkError(error, failure);
            }
        });
    });
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener.get(), 1);
}

void RoomLoadScene::downloadResourceListInfo()
{
    if (visitorMode()) {
        downloadNext();
        return;
    }
    if (!config_.checkResList) {
        // Goes through later(), so step 2 does not start if the screen is left before then.
        later([this] { downloadNext(); });
        return;
    }
    static constexpr const char* kFailure = "资源列表信息下载失败，重试一次？";
    listen(resTableListener_, EVENT_RES_TABLE_LOAD, kFailure, &RoomLoadScene::onResTableLoaded);
    // A request that could not be started is handled like a failed reply. Code 0 has no text of
    // its own in networkErrorText(), so the dialog shows kFailure.
    if (!SocketProxy::getInstance()->loadResTable()) handleNexoNetworkError(0, kFailure);
}

void RoomLoadScene::onResTableLoaded()
{
    // The step is not over yet: batchDone() moves on to step 2 once the listed files are there.
    startBatch(ResTable::getInstance()->getResListRequestes(), kDownloadTagResList);
}

void RoomLoadScene::downloadCategoryResource()
{
    if (visitorMode()) {
        downloadNext();
        return;
    }
    // The table keeps no category packages; the batch ends at once.
    startBatch({}, kDownloadTagCategory);
}

void RoomLoadScene::loadRole()
{
    // The order of the checks matters: the visitor has to be dealt with before the question of a
    // missing role, which would send them to role creation.
    if (!config_.loadRole) {
        downloadNext();
        return;
    }
    if (visitorMode()) {
        buildVisitorRole();
        downloadNext();
        return;
    }
    if (!CharacterManager::getInstance()->getHasRole()) {
        // The sequence ends here without downloadNext(), as the role creation screen takes over.
        leaving_ = true;
        engine::log("RoomLoadScene: no role yet, off to role creation");
        replaceWith(screenHooks().createRoleCreation(ownId(), UserAccount::getInstance()->getAccountNumber()));
        return;
    }
    static constexpr const char* kFailure = "角色数据加载失败，重试一次？";
    listen(roleListener_, EVENT_ROLE_LOAD, kFailure, &RoomLoadScene::downloadNext);
    if (!SocketProxy::getInstance()->loadRole(ownId())) handleNexoNetworkError(0, kFailure);
}

// Builds the role of a user who is not logged in from fixed face parts and the outfit stored on
// the device, so steps 4 and 9 can treat it like a served role under kVisitorUserId.
void RoomLoadScene::buildVisitorRole()
{
    KessaHouse::Protocol_RoleInfo role;
    role.uid = CharacterManager::kVisitorUserId;
    role.gender = 1;
    role.nickname = "未登录";
    role.part6 = 300010002;
    role.part4 = 300030000;
    role.part7 = 300050000;
    role.part10 = 300060008;
    role.part11 = 300040000;
    const std::string stored = engine::UserDefault::getInstance()->getStringForKey(role_store_key);
    // The outfit is a comma-separated list of IDs. From "300010005,,42" only the first is worn:
    // the empty piece is passed over silently, and 42 is logged and skipped because it is not
    // above 10000.
    std::vector<std::string> pieces;
    StringTool::split(stored, pieces, ",");
    for (const std::string& piece : pieces) {
        int64_t id = 0;
        // Only clothing IDs (above the built-in defaults) count; a hand-edited file may hold anything.
        if (piece.empty() || !UserAccount::convertFromString(id, piece) || id <= 10000 || id > INT32_MAX) {
            if (!piece.empty()) engine::log("RoomLoadScene: visitor outfit piece '%s' skipped", piece.c_str());
            continue;
        }
        KessaHouse::Protocol_FineryItem item;
        // The cast cannot cut anything off, since IDs above INT32_MAX were skipped above.
        item.itemId = static_cast<int32_t>(id);
        role.finery.push_back(item);
    }
    CharacterManager::getInstance()->addCharacterModel(role);
}

// Clothes that need a newer game come off the user's avatar; true when none had to.
static bool takeOffNewerClothes(int64_t userId)
{
    CharacterManager* manager = CharacterManager::getInstance();
    bool allFit = true;
    for (const auto& material : manager->getDownloadById(userId)) {
        if (material && !material->isAppVersionOK()) {
            manager->removeSpecificDress(userId, material.get());
            allFit = false;
        }
    }
    return allFit;
}

// Runs on every load, even when step 3 was skipped, and records in kRoleOK whether the outfit
// could stay as it was.
void RoomLoadScene::uploadRole()
{
    const int64_t self = visitorMode() ? CharacterManager::kVisitorUserId : ownId();
    engine::UserDefault::getInstance()->setBoolForKey(kRoleOK, takeOffNewerClothes(self));
    downloadNext();
}

void RoomLoadScene::loadRoom()
{
    if (!config_.loadRoom) {
        downloadNext();
        return;
    }
    if (visitorMode()) {
        DecorationManager::getInstance()->loadVisitRoom();
        downloadNext();
        return;
    }
    static constexpr const char* kFailure = "房间数据加载失败，重试一次？";
    if (config_.uid <= 0) {
        // Nothing can load this room: offer the way back at once rather than wait for ever.
        engine::log("RoomLoadScene: no room to load for user %lld", static_cast<long long>(config_.uid));
        // Called directly instead of through handleNexoNetworkError(), so the cancel button is
        // there from the first dialog and errorCount_ stays as it is. Retry runs step 5 again.
        showErrorDialog(std::string("加载失败，重试一次？") + kCancelSuffix, true, 5, false);
        return;
    }
    listen(roomListener_, EVENT_ROOM_LOAD, kFailure, &RoomLoadScene::onRoomLoaded);
    if (!SocketProxy::getInstance()->loadRoom(config_.uid)) handleNexoNetworkError(0, kFailure);
}

void RoomLoadScene::onRoomLoaded()
{
    // Set only once the room has arrived. Step 9 reads this ID to find out whose clothes to fetch
    // besides the user's own.
    FriendManager::getInstance()->setRoomOwnerID(config_.uid);
    downloadNext();
}

void RoomLoadScene::uploadRoom()
{
    DecorationManager* decorations = DecorationManager::getInstance();
    // Must come before the loop below, which goes through the room's items.
    decorations->resetAllItemsFromRoom();
    // Items that need a newer game stay in the room: the room scene leaves them undrawn and a
    // save sends them back unchanged, so an older build never deletes them on the server.
    bool allFit = true;
    for (const auto& item : decorations->getRoomItems()) {
        // An item without a shop record does not count as needing a newer game, so it leaves
        // kDecorationOK untouched.
        DecorationItem* record = item ? decorations->getShopItemByID(item->getId()) : nullptr;
        if (record && !record->isAppVersionOK()) allFit = false;
    }
    engine::UserDefault::getInstance()->setBoolForKey(kDecorationOK, allFit);
    downloadNext();
}

void RoomLoadScene::loadFriend()
{
    // In the user's own room there is no second role to load.
    if (!config_.loadHost || config_.uid == ownId()) {
        downloadNext();
        return;
    }
    static constexpr const char* kFailure = "好友角色加载失败，重试一次？";
    listen(friendRoleListener_, EVENT_FRIEND_ROLE_LOAD, kFailure, &RoomLoadScene::onFriendLoaded);
    if (!SocketProxy::getInstance()->loadFriend(config_.uid)) handleNexoNetworkError(0, kFailure);
}

void RoomLoadScene::onFriendLoaded()
{
    // The result is not stored: kRoleOK speaks only of the user's own outfit, set in step 4.
    takeOffNewerClothes(config_.uid);
    downloadNext();
}

void RoomLoadScene::loadFriendList()
{
    if (!config_.loadFriends) {
        downloadNext();
        return;
    }
    static constexpr const char* kFailure = "好友列表加载失败，重试一次？";
    listen(friendListListener_, EVENT_FRIEND_LOAD, kFailure, &RoomLoadScene::downloadNext);
    // Asks for the list of the logged-in user, not that of the room's owner.
    if (!SocketProxy::getInstance()->loadFriendList(ownId())) handleNexoNetworkError(0, kFailure);
}

void RoomLoadScene::downloadResourceCharacter()
{
    const int64_t self = visitorMode() ? CharacterManager::kVisitorUserId : ownId();
    std::vector<int64_t> users{self};
    const int64_t owner = FriendManager::getInstance()->getRoomOwnerID();
    // The owner is left out when it is the user, or the same clothes would be collected twice.
    if (owner > 0 && owner != self) users.push_back(owner);
    ResTable::RequestList requests;
    for (int64_t user : users) {
        for (const auto& material : CharacterManager::getInstance()->getDownloadById(user)) {
            if (!material || material->hasDownLoaded()) continue;
            // The new request starts with one reference and the list adds its own; the release()
            // below drops the first, so the list is the sole owner. Two users with the same item
            // can put it in twice, which onDownloadSucceed() allows for by erasing every match.
            requests.push_back(new ResRequest(material->getPackageUrl(), std::to_string(material->getId())));
            requests.back()->release();
        }
        // Served face parts too: without their pictures the face would show a gap.
        const KessaHouse::Protocol_RoleInfo role = CharacterManager::getInstance()->getRoleInfo(user);
        for (int64_t id : {role.part4, role.part6, role.part7, role.part10, role.part11}) {
            // Zero or less means there is no such part, and the upper limit keeps the cast to int
            // below from changing the ID.
            if (id <= 0 || id > INT32_MAX) continue;
            ClothingMaterial* part = ResTable::getInstance()->getFaceItemById(static_cast<int>(id));
            if (!part || part->hasDownLoaded()) continue;
            requests.push_back(new ResRequest(part->getPackageUrl(), std::to_string(part->getId())));
            requests.back()->release();
        }
    }
    startBatch(std::move(requests), kDownloadTagCharacter);
}

void RoomLoadScene::downloadResourceDecoration()
{
    DecorationManager* decorations = DecorationManager::getInstance();
    std::vector<DecorationItem*> records;
    for (int id : kFrameDecorationIds) records.push_back(decorations->getShopItemByID(id));
    for (const auto& item : decorations->getRoomItems()) {
        // The lookup may give null for an unknown item; the loop below passes over such records.
        if (item) records.push_back(decorations->getShopItemByID(item->getId()));
    }
    ResTable::RequestList requests;
    std::set<std::pair<std::string, int>> seen;
    for (DecorationItem* record : records) {
        if (!record || record->hasDownLoaded()) continue;
        // A room often holds the same item several times. Ten equal chairs give one request, as
        // the address and ID have been seen after the first.
        if (!seen.insert({record->getPackageUrl(), record->getId()}).second) continue;
        requests.push_back(new ResRequest(record->getPackageUrl(), std::to_string(record->getId())));
        requests.back()->release();
    }
    startBatch(std::move(requests), kDownloadTagDecoration);
}

void RoomLoadScene::startBatch(ResTable::RequestList requests, const std::string& tag)
{
    // The check may change the list, so the total is counted only afterwards; otherwise the share
    // of finished files would be wrong.
    ResTable::getInstance()->checkResourceRequests(requests);
    requests_ = std::move(requests);
    batchTotal_ = static_cast<int>(requests_.size());
    batchTag_ = tag;
    downloadResourceNext();
}

void RoomLoadScene::downloadResourceNext()
{
    // Files are fetched one at a time. The front request stays in the list until its success is
    // reported, so calling this again after a failure asks for the same file.
    if (requests_.empty()) {
        batchDone();
        return;
    }
    // Happens once per screen and only before a real download, so a load that finds everything in
    // place leaves the queue alone.
    if (!queueCleared_) {
        // Downloads queued by the screen before stand behind the room's own.
        engine::HttpClient::getInstance()->clearPendingQueue();
        queueCleared_ = true;
    }
    ResTable::getInstance()->downloadResource({requests_.front()}, batchTag_);
}

// Gives null for a notification that carries no response or whose request is not a ResRequest;
// both observers ignore those.
static ResRequest* requestOf(engine::Ref* object)
{
    auto* response = dynamic_cast<engine::HttpResponse*>(object);
    return response ? dynamic_cast<ResRequest*>(response->getHttpRequest()) : nullptr;
}

void RoomLoadScene::onDownloadSucceed(engine::Ref* object)
{
    ResRequest* done = requestOf(object);
    if (!done || leaving_) return;
    const auto before = requests_.size();
    // Matched by address and name rather than by pointer, so equal requests in the batch are all
    // settled by one finished file.
    std::erase_if(requests_, [done](const engine::RefPtr<ResRequest>& request) {
        return request->getResourceUrl() == done->getResourceUrl() && request->getResourceName() == done->getResourceName();
    });
    // Someone else's download finishing is not ours to follow up.
    if (requests_.size() == before) return;
    // With 4 files in step 9 and 3 still open, the share is 0.25 and the bar shows 55 + int(15 *
    // 0.25) = 58.
    if (batchTotal_ > 0) {
        const int from = getProportionSum(step_ - 1), to = getProportionSum(step_);
        const double doneShare = 1.0 - static_cast<double>(requests_.size()) / batchTotal_;
        setProgress(from + static_cast<int>((to - from) * doneShare));
    }
    downloadResourceNext();
}

void RoomLoadScene::onDownloadFail(engine::Ref* object)
{
    if (leaving_) return;
    ResRequest* failed = requestOf(object);
    // Only the file this screen is waiting for may raise a dialog; failures of other downloads are
    // passed over.
    if (!failed || requests_.empty() || requests_.front()->getResourceUrl() != failed->getResourceUrl()) return;
    auto* response = dynamic_cast<engine::HttpResponse*>(object);
    const std::string text = downloadErrorText(response ? response->getErrorBuffer() : std::string());
    ++errorCount_;
    // Server and download failures share one count, and a success does not reset it. The sixth
    // failure offers the way back to login and starts the count again, so the next offer comes
    // with the twelfth.
    const bool withCancel = errorCount_ >= kErrorLimit;
    if (withCancel) errorCount_ = 0;
    // The retry goes on with the remaining requests of the batch, so files already fetched are not
    // asked for again.
    showErrorDialog(withCancel ? text + kCancelSuffix : text, withCancel, step_, true);
}

void RoomLoadScene::batchDone()
{
    // Checked once more with the list empty; whatever the check leaves in it is downloaded before
    // the step counts as done.
    ResTable::getInstance()->checkResourceRequests(requests_);
    if (!requests_.empty()) {
        downloadResourceNext();
        return;
    }
    // The decoration batch belongs to the last step. downloadNext() would go to step 11 here,
    // which does nothing, and the loading screen would stay.
    if (batchTag_ == kDownloadTagDecoration) {
        enterRoom();
    } else {
        downloadNext();
    }
}

void RoomLoadScene::enterRoom()
{
    setProgress(100);
    leaving_ = true;
    AudioEngine::getInstance()->playRoomEnterEffect();
    replaceWith(MyRoomScene::createScene());
}

// The listed codes have fixed texts that replace the step's own message. Any other code shows that
// message, or a general one when it is empty.
std::string RoomLoadScene::networkErrorText(int code, const std::string& message)
{
    switch (code) {
    case -632:
    case -631: return "连接失败，请检查网络状态后重试。";
    case -622:
    case -621:
    case -620:
    case -601: return "网络不给力，请检查网络状态后重试。";
    case -602: return "检测不到网络，请连接网络后重试。";
    default: return message.empty() ? "加载失败，重试一次？" : message;
    }
}

std::string RoomLoadScene::downloadErrorText(const std::string& error)
{
    // The error is searched for known phrases, so text around them does not matter; an empty error
    // gets the general text at the end.
    if (error.find("Network is unreachable") != std::string::npos) return "检测不到网络，请连接网络后重试。";
    if (error.find("timed out") != std::string::npos) return "网络不给力，请检查网络状态后重试。";
    return "下载失败，请检查网络状态后重新下载";
}

void RoomLoadScene::handleNexoNetworkError(int code, const std::string& message)
{
    // While one server failure is waiting for its answer, further ones are dropped and not
    // counted, so a single fault cannot stack dialogs or use up several tries.
    if (errorGuard_) return;
    errorGuard_ = true;
    std::string text = networkErrorText(code, message);
    ++errorCount_;
    const bool withCancel = errorCount_ >= kErrorLimit;
    if (withCancel) {
        errorCount_ = 0;
        text += kCancelSuffix;
    }
    showErrorDialog(text, withCancel, step_, false);
}

void RoomLoadScene::showErrorDialog(const std::string& text, bool withCancel, int retryStep, bool retryDownload)
{
    // The old dialog sits inside the backdrop and goes with it, so both pointers are cleared
    // together.
    if (backdrop_) {
        backdrop_->removeFromParent();
        backdrop_ = nullptr;
        dialog_ = nullptr;
    }
    DialogLayer* dialog = DialogLayer::createDialog(withCancel, true);
    if (!dialog) {
        engine::log("RoomLoadScene: the dialog could not be built: %s", text.c_str());
        return;
    }
    dialog_ = dialog;
    dialog->setContentText(text);
    dialog->setDoneButtonText("重试");
    if (withCancel) dialog->setCancelButtonText("取消");
    backdrop_ = presentLoadingDialog(this, dialog);
    // The retry button repeats the step or the download; closing the dialog leads back to the
    // login screen.
    dialog->operateButtonListener([this, retryDownload, retryStep] { leaveDialog(retryDownload, retryStep); });
    dialog->closeButtonListener([this] { backToLogin(); });
}

void RoomLoadScene::leaveDialog(bool retryDownload, int retryStep)
{
    retryFromLoadingDialog(backdrop_, dialog_, [this, retryDownload, retryStep] {
        if (retryDownload) {
            downloadResourceNext();
        } else {
            // Cleared before the step runs, because the request can fail right inside the call and
            // its dialog would otherwise be held back.
            errorGuard_ = false;
            downloadWithCommand(retryStep);
        }
    });
}

void RoomLoadScene::backToLogin()
{
    leaving_ = true;
    // Keeps the dialog from starting this a second time while the screen fades out.
    if (dialog_) dialog_->closeButtonListener(nullptr);
    replaceWith(launchHooks().createLoginScene());
}
