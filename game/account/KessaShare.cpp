// Snapshots, short posts and uploads of the sharing object, and the results handed back.
#include "game/account/KessaShare.h"

#include "engine/base/MainThread.h"
#include "engine/base/RefPtr.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scheduler/Scheduler.h"
#include "game/account/KessaShareRouting.h"
#include "game/account/KessaUploadSessionCpp.h"
#include "game/account/LmRenderTexture.h"
#include "game/app/EventNames.h"

// Renders a node into a picture file, hands that picture to the host as a post or an upload, and
// passes the answer to the caller's callbacks. saveSnapShot fills info_, and both requests send
// the path kept there, so the snapshot comes first. Each request stores its callbacks, queues the
// object with KessaShareRouting and then calls the host; the routing later calls
// photoTelletCallback or photoUpsCallback on the object at the head of the queue.
KessaShare* KessaShare::create()
{
    auto* share = new KessaShare();
    KessaShareRouting::attach(share);
    share->autorelease();
    return share;
}

KessaShare::~KessaShare()
{
    // The queues and the scheduled snapshot lambda hold this object as a plain pointer, so both
    // must let go of it before its memory does.
    KessaShareRouting::detach(this);
    if (auto* director = engine::Director::getInstance())
        if (auto* scheduler = director->getScheduler()) scheduler->unscheduleAllForTarget(this);
}

void KessaShare::saveSnapShot(engine::Node* node, const engine::Size& size, const std::string& fileName,
                              int imageFormat, PhotoCallback callback)
{
    engine::TextureCache::getInstance().removeUnusedTextures();
    snapshotCallback_ = std::move(callback);
    std::string path;
    if (lm::RenderTexture* target = lm::RenderTexture::create(size.width, size.height)) {
        target->beginWithClear(0, 0, 0, 0);
        if (node) target->visitNode(node);
        target->end();
        // Without a render target the path stays empty, and the callback still runs with that
        // empty path.
        path = target->saveToFile(fileName, imageFormat);
    }
    info_.path = path;
    info_.width = static_cast<int32_t>(size.width);
    info_.height = static_cast<int32_t>(size.height);
    engine::Director::getInstance()->getScheduler()->schedule(
        [this](float) {
            // Runs a copy, so a callback that calls removeAllBlock or takes another snapshot does
            // not destroy the function being executed.
            PhotoCallback run = snapshotCallback_;
            if (run) run(this, info_);
        },
        this, 0.0f, 0, 0.0f, false, kSnapshotKey);
}

void KessaShare::sendTellet(const std::string& text, bool flag, PhotoCallback success, FailureCallback failure)
{
    postSuccess_ = std::move(success);
    postFailure_ = std::move(failure);
    // Queued before the host call, so an answer given during that call already finds its object.
    KessaShareRouting::enlist(KessaShareRouting::Kind::Post, this);
    KessaUploadSessionCpp::getInstance()->publishMood(
        text, info_.path, {static_cast<float>(info_.width), static_cast<float>(info_.height)}, flag);
}

void KessaShare::sendUps(const std::string&, PhotoCallback success, FailureCallback failure)
{
    uploadSuccess_ = std::move(success);
    uploadFailure_ = std::move(failure);
    KessaShareRouting::enlist(KessaShareRouting::Kind::Upload, this);
    KessaUploadSessionCpp::getInstance()->uploadUPS(info_.path);
}

void KessaShare::removeAllBlock()
{
    // The object keeps its place in the routing queues, so a late answer is still matched to it
    // and simply finds no callback.
    snapshotCallback_ = nullptr;
    postSuccess_ = nullptr;
    postFailure_ = nullptr;
    uploadSuccess_ = nullptr;
    uploadFailure_ = nullptr;
    info_ = PhotoInfo{};
}

void KessaShare::photoTelletCallback(const std::string& status)
{
    // The counted reference keeps the object alive until the main thread has run the lambda.
    engine::RefPtr<KessaShare> keep(this);
    engine::runOnMainThread([keep, status] {
        KessaShare* share = keep.get();
        if (status == STATUS_SUCCESS) {
            if (share->postSuccess_) share->postSuccess_(share, share->info_);
            return;
        }
        const std::string reported =
            status == EVENT_KESSA_NOT_OPEN || status == EVENT_KESSA_SENSITIVE ? status : std::string(STATUS_FAILURE);
        if (share->postFailure_) share->postFailure_(share, share->info_, reported);
    });
}

void KessaShare::photoUpsCallback(const std::pair<std::string, std::string>* result)
{
    if (result && result->second == STATUS_SUCCESS) {
        // A first value of "a/b" gives the url "a/b.png". Success runs in the calling thread,
        // while a failure or a null result is passed to the main thread.
        info_.url = result->first + ".png";
        PhotoCallback run = uploadSuccess_;
        if (run) run(this, info_);
        return;
    }
    engine::RefPtr<KessaShare> keep(this);
    engine::runOnMainThread([keep] {
        KessaShare* share = keep.get();
        if (share->uploadFailure_) share->uploadFailure_(share, share->info_, STATUS_FAILURE);
    });
}
