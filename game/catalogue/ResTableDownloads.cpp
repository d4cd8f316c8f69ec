// The resource table's download queue: list and item requests, their completions, notifications.
#include "game/catalogue/ResTable.h"

#include "engine/base/Log.h"
#include "engine/events/NotificationCenter.h"
#include "engine/network/HttpClient.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "game/app/EventNames.h"
#include "game/catalogue/ResRequest.h"
#include "game/catalogue/TagText.h"

#include <set>

namespace {

// Finds out which resource lists are newer on the server, fetches them and other resources over
// HTTP, and stores what arrives. downloadResource enters the URLs of a batch in pending_ and sends
// them; each completion, and each refused send, goes through onHttpRequestCompleted, which takes
// the URL out again, stores the body by the ending of its URL and posts success or failure. The
// completion that leaves pending_ empty also posts the all-done notification. pending_ is shared
// by all batches, so with overlapping batches that notification waits for both and carries the tag
// of the request that finished last.
constexpr int kConnectTimeout = 6;
constexpr int kReadTimeout = 8;

// The size test comes first because the subtraction is unsigned and would wrap for a text shorter
// than the suffix. The match is case-sensitive and sees the whole string, so "a.png?v=2" does not
// end with ".png".
bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void postAllDone(const std::string& tag)
{
    engine::RefPtr<TagText> text = new TagText(tag);
    text->release(); // the RefPtr holds the only reference
    engine::NotificationCenter::getInstance()->postNotification(kDownloadNotificationAllDone, text);
}

} // namespace

// Asks for a list only when the server's version is strictly higher than the one held here: 7
// against 6 gives a request, 7 against 7 gives none.
ResTable::RequestList ResTable::getResListRequestes() const
{
    RequestList requests;
    if (serverResList_.empty()) return requests;
    for (const char* name : {"category", "material"}) {
        auto it = serverResList_.find(name);
        if (it == serverResList_.end()) continue;
        if (it->second.first > getResListVersion(name)) {
            engine::RefPtr<ResRequest> request = new ResRequest(it->second.second, name);
            // Drops the reference that came with new, which leaves the returned list as the owner.
            request->release();
            requests.push_back(request);
        }
    }
    return requests;
}

// When no list is newer, nothing is sent and no all-done notification follows, so a caller waiting
// for one must check for an empty result first.
ResTable::RequestList ResTable::checkAndDownloadResList(const std::string& tag)
{
    RequestList requests = getResListRequestes();
    if (!requests.empty()) downloadResource(requests, tag);
    return requests;
}

ResTable::RequestList ResTable::checkAndDownloadCaterogy(const std::string&)
{
    // Categories bring no packages of their own: nothing to fetch.
    return {};
}

// Keeps the first request for each URL, in the original order: A, B, A becomes A, B.
// downloadResource skips downloaded resources too but does not look for repeated URLs.
void ResTable::checkResourceRequests(RequestList& requests) const
{
    if (requests.empty()) return;
    RequestList kept;
    std::set<std::string> urls;
    for (const auto& request : requests) {
        if (hasDownloaded(request->getResourceName(), request->getResourceUrl())) continue;
        if (!urls.insert(request->getResourceUrl()).second) continue;
        kept.push_back(request);
    }
    requests = std::move(kept);
}

void ResTable::downloadResource(const RequestList& requests, const std::string& tag, bool)
{
    auto* client = engine::HttpClient::getInstance();
    RequestList toSend;
    for (const auto& request : requests) {
        if (!hasDownloaded(request->getResourceName(), request->getResourceUrl())) toSend.push_back(request);
    }
    // A batch with nothing left to fetch still answers at once, so a listener waiting on this tag
    // is not left hanging.
    if (toSend.empty()) {
        postAllDone(tag);
        return;
    }
    // The whole batch is pending before the first send: a request refused at once then cannot
    // find the set empty while the rest of the batch is still to go.
    for (const auto& request : toSend) pending_.insert(request->getResourceUrl());
    for (const auto& request : toSend) {
        const std::string& url = request->getResourceUrl();
        request->setUrl(url);
        request->setRequestType(engine::HttpRequest::Type::GET);
        // The callbacks capture nothing and look up the singleton when they run, while pending_ is
        // filled on this object; the two have to be the same table.
        request->setResponseCallback(
            [](engine::HttpClient* c, engine::HttpResponse* response) {
                ResTable::getInstance()->onHttpRequestCompleted(c, response);
            });
        // A request dropped from the client's queue is forgotten without a result.
        request->setCancelCallback([](engine::HttpRequest* dropped) {
            if (auto* res = dynamic_cast<ResRequest*>(dropped)) {
                ResTable::getInstance()->forgetPending(res->getResourceUrl());
            }
        });
        // The tag travels with the request, and the completion reads it back for the all-done
        // notification.
        request->setTag(tag);
        request->setRequestData(nullptr, 0);
        client->setTimeoutForConnect(kConnectTimeout);
        client->setTimeoutForRead(kReadTimeout);
        // A refused send becomes a failed response on the normal completion path. This happens
        // inside the loop, so observers can hear of the failure before the rest of the batch is
        // sent.
        if (!client->send(request)) {
            engine::RefPtr<engine::HttpResponse> refused = new engine::HttpResponse(request);
            refused->release();
            refused->setSucceed(false);
            refused->setErrorBuffer("HttpClient send return false");
            onHttpRequestCompleted(client, refused);
        }
    }
}

// Erasing through the iterator takes out one entry only, and an unknown URL changes nothing.
void ResTable::forgetPending(const std::string& url)
{
    auto it = pending_.find(url);
    if (it != pending_.end()) pending_.erase(it);
}

void ResTable::postResult(engine::HttpResponse* response, bool succeeded)
{
    engine::NotificationCenter::getInstance()->postNotification(
        succeeded ? kDownloadNotificationSucceed : kDownloadNotificationFail, response);
}

void ResTable::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response)
{
    if (!response) return;
    // Keeps the response (and its request) alive through observers that clear queues.
    engine::RefPtr<engine::HttpResponse> keep = response;
    // Responses without a request, or with one of another type, are ignored and leave pending_
    // alone.
    auto* request = dynamic_cast<ResRequest*>(response->getHttpRequest());
    if (!request) return;
    const std::string name = request->getResourceName();
    const std::string url = request->getResourceUrl();
    const std::string tag = request->getTag();
    // Comes before any result is posted, so an observer that asks for the same URL again adds a
    // fresh entry that this completion does not remove.
    forgetPending(url);

    if (!response->isSucceed()) {
        // One failure, nothing written: the error body is not a resource.
        engine::log("ResTable: download of %s failed: %s", url.c_str(), response->getErrorBuffer().c_str());
        postResult(response, false);
    } else if (endsWith(url, ".png")) {
        auto* files = engine::FileUtils::getInstance();
        const std::string path = getThumbPath(name);
        const auto& body = response->getResponseData();
        // An empty name gives an empty path; then nothing is written and the download counts as
        // failed.
        bool ok = !path.empty() && files->writeDataToFile(body.data(), body.size(), path);
        if (ok) {
            auto& cache = engine::TextureCache::getInstance();
            cache.removeTextureForKey(path);
            // Loading the texture doubles as the check that the body really is a picture; if it is
            // not, the file just written is removed again below.
            ok = cache.addImage(path) != nullptr;
        }
        if (!ok && !path.empty()) files->removeFile(path);
        postResult(response, ok);
    } else if (endsWith(url, ".zip")) {
        // A result of 1 means the unpack failed, perhaps after some files had already moved into
        // an existing directory, so the whole package goes. deleteResource leaves the directories
        // of reserved list names in place.
        if (unzipPackageData(response->getResponseData(), name) == 1) {
            deleteResource(name, url);
            postResult(response, false);
        } else {
            const FreshList list = adoptFreshList(name);
            // Only ordinary packages are recorded here; a list has been dealt with by
            // adoptFreshList, and one that cannot be read is reported as a failure.
            if (list == FreshList::NotAList) updateLocalResource(name);
            postResult(response, list != FreshList::Unreadable);
        }
    } else {
        postResult(response, false);
    }

    // Tested after the result is posted: if an observer has queued more downloads by then,
    // all-done waits for those as well.
    if (pending_.empty()) postAllDone(tag);
}
