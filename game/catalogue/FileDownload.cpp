// Single-file downloads: the in-flight set, writing pictures, unpacking packages, posting results.
#include "game/catalogue/FileDownload.h"

#include "engine/base/MainThread.h"
#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "game/app/EventNames.h"
#include "game/catalogue/ResTable.h"

namespace {

// Fetches files by HTTP GET, at most one request per URL at a time, and announces each outcome as
// an event named after the URL. send enters the URL in inFlight_ and picks one of two completion
// handlers; the handler takes the URL out, stores the body and calls notify. Plain downloads are
// stored under a path derived from the URL, resource downloads by their tag, as thumbnail or
// package depending on the URL's suffix. Callbacks look the singleton up anew, so a result that
// arrives after destroyInstance goes to a new instance.
FileDownload* instance = nullptr;

constexpr int kConnectTimeout = 6;
constexpr int kReadTimeout = 8;

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The length test must come first: for a 2-character text and ".png", 2 - 4 would wrap round
    // to a huge position and compare would throw.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

FileDownload* FileDownload::getInstance()
{
    if (!instance) instance = new FileDownload();
    return instance;
}

void FileDownload::destroyInstance()
{
    // Gives up the singleton's reference instead of deleting it, as the object is
    // reference-counted. The next getInstance starts with an empty in-flight set.
    if (instance) instance->release();
    instance = nullptr;
}

std::string FileDownload::downloadFile(const DownloadInfo& info)
{
    return send(info, false);
}

std::string FileDownload::downloadResFile(const DownloadInfo& info)
{
    return send(info, true);
}

std::string FileDownload::send(const DownloadInfo& info, bool resource)
{
    if (info.url.empty()) return {};
    // A second caller shares the running request and can listen to the same event, but its own tag
    // is not used: the event carries the tag of the first call.
    if (isDownloading(info.url)) return info.url;
    inFlight_.insert(info.url);

    engine::RefPtr<engine::HttpRequest> request = engine::HttpRequest::create();
    request->setUrl(info.url);
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setTag(info.tag);
    // Completions go to whichever downloader is current when they arrive.
    if (resource) {
        request->setResponseCallback([](engine::HttpClient* client, engine::HttpResponse* response) {
            FileDownload::getInstance()->onResHttpRequestCompleted(client, response);
        });
    } else {
        request->setResponseCallback([](engine::HttpClient* client, engine::HttpResponse* response) {
            FileDownload::getInstance()->onHttpRequestCompleted(client, response);
        });
    }
    // Dropped from the client's queue: no longer in flight, and nothing to announce.
    request->setCancelCallback(
        [](engine::HttpRequest* dropped) { FileDownload::getInstance()->inFlight_.erase(dropped->getUrl()); });

    auto* client = engine::HttpClient::getInstance();
    if (resource) {
        // These are settings of the client, not of this request, so they have to be in place
        // before send.
        client->setTimeoutForConnect(kConnectTimeout);
        client->setTimeoutForRead(kReadTimeout);
    }
    if (!client->send(request)) {
        engine::RefPtr<engine::HttpResponse> refused = new engine::HttpResponse(request);
        // The RefPtr holds its own reference, so the one that came with new is dropped here; the
        // copy captured below then keeps the response alive until the next frame.
        refused->release();
        refused->setSucceed(false);
        refused->setErrorBuffer("HttpClient send return false");
        // Callers listen to the returned name only after this call: a result posted now would
        // reach nobody, so the refusal arrives on the next frame like any other failure.
        engine::runOnMainThread([refused, resource] {
            FileDownload* downloader = FileDownload::getInstance();
            if (resource) downloader->onResHttpRequestCompleted(engine::HttpClient::getInstance(), refused);
            else downloader->onHttpRequestCompleted(engine::HttpClient::getInstance(), refused);
        });
    }
    return info.url;
}

void FileDownload::notify(const std::string& name, DownloadInfo& info)
{
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // Turned on first so that the result is delivered even if dispatching was switched off; it
    // stays on afterwards.
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent(name, &info);
}

bool FileDownload::storePicture(engine::HttpResponse* response, const std::string& path)
{
    auto* files = engine::FileUtils::getInstance();
    const auto& body = response->getResponseData();
    // The file has to be written before the check below, because addImage loads it from this path.
    if (path.empty() || !files->writeDataToFile(body.data(), body.size(), path)) return false;
    auto& cache = engine::TextureCache::getInstance();
    // A re-downloaded picture must not be shadowed by the texture of the old file.
    cache.removeTextureForKey(path);
    // Loading doubles as the validity test: a successful transfer whose body is no picture, such
    // as an HTML page, ends in the removal below. A good picture stays in the cache under its
    // path.
    if (cache.addImage(path)) return true;
    files->removeFile(path);
    return false;
}

void FileDownload::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response)
{
    // Holds the response for the whole handler, listeners included.
    engine::RefPtr<engine::HttpResponse> keep = response;
    engine::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    if (!request || request->getUrl().empty()) return;
    DownloadInfo info{request->getUrl(), request->getTag(), {}, {}};
    // Taken out before notify so that a listener can request the same URL again at once; were it
    // still in the set, send would return early and start nothing.
    inFlight_.erase(info.url);

    if (!response->isSucceed()) {
        info.status = STATUS_FAILURE;
    } else {
        info.path = ResTable::getFilePath(info.url);
        info.status = storePicture(response, info.path) ? STATUS_SUCCESS : STATUS_FAILURE;
    }
    // Copied because listeners receive info as a mutable pointer; the event name must not change
    // with info.url during the dispatch.
    const std::string name = info.url;
    notify(name, info);
}

void FileDownload::onResHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response)
{
    engine::RefPtr<engine::HttpResponse> keep = response;
    engine::HttpRequest* request = response ? response->getHttpRequest() : nullptr;
    if (!request || request->getUrl().empty()) return;
    DownloadInfo info{request->getUrl(), request->getTag(), {}, {}};
    inFlight_.erase(info.url);

    ResTable* table = ResTable::getInstance();
    if (!response->isSucceed()) {
        info.status = STATUS_FAILURE;
    } else if (endsWith(info.url, ".png")) {
        // The file is named by the tag, not the URL, so the tag has to identify the entry.
        info.path = ResTable::getThumbPath(info.tag);
        info.status = storePicture(response, info.path) ? STATUS_SUCCESS : STATUS_FAILURE;
    } else if (endsWith(info.url, ".zip")) {
        // A result of 1 means the package could not be unpacked, and the entry's resource is then
        // deleted. With any other result, success still depends on updateLocalResource. info.path
        // stays empty either way.
        if (table->unzipPackageData(response->getResponseData(), info.tag) == 1) {
            table->deleteResource(info.tag, info.url);
            info.status = STATUS_FAILURE;
        } else {
            info.status = table->updateLocalResource(info.tag) ? STATUS_SUCCESS : STATUS_FAILURE;
        }
    } else {
        // The suffix test is case-sensitive and looks at the whole URL, so "a.PNG" or "a.png?v=2"
        // ends here and its body is not stored.
        info.status = STATUS_FAILURE;
    }
    const std::string name = info.url;
    notify(name, info);
}
