// The worker drives a curl multi handle; reference counts are only touched on the main thread,
// so the worker carries bare request pointers whose reference send() took.
#include "engine/network/HttpClient.h"

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/network/TransferError.h"

#include <curl/curl.h>

#include <algorithm>
#include <strings.h>

namespace engine {

// One worker thread carries out requests queued by send(), and their callbacks run on the main
// thread. startTransfers() moves jobs from pending_ onto curl handles up to the limit, run()
// drives those handles, and finishTransfer() posts each result through runOnMainThread(). mutex_
// guards pending_, active_, maxConcurrent_ and stopping_, while running_ is touched by the worker
// alone. On shutdown the worker returns unfinished jobs to pending_ before it is joined, so every
// job left is cancelled in one place.
struct HttpClient::Job {
    HttpRequest* request = nullptr; // one reference held since send()
    std::string url;
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::vector<char> body;
    std::vector<std::string> headers;
    int connectTimeout = 0;
    int readTimeout = 0;
};

// Everything libcurl points into while a handle is alive: the error buffer, both receive buffers,
// the header list and, through the job, the request body. It stays at one heap address and is
// deleted only after its handle is cleaned up.
struct HttpClient::Transfer {
    std::unique_ptr<Job> job;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::vector<char> data;
    std::vector<std::string> responseHeaders;
};

namespace {

std::unique_ptr<HttpClient>& instanceSlot()
{
    static std::unique_ptr<HttpClient> instance;
    return instance;
}

bool hasWebScheme(const std::string& url)
{
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

// libcurl delivers the body in pieces, so each call appends. Returning anything other than the
// byte count makes it abort the transfer.
size_t collectBody(char* data, size_t size, size_t count, void* user)
{
    auto* buffer = static_cast<std::vector<char>*>(user);
    buffer->insert(buffer->end(), data, data + size * count);
    return size * count;
}

// Called once per header line, status line included, and the text is not null-terminated. The
// blank line closing a header block is left out; after a redirect the headers of each response are
// collected.
size_t collectHeader(char* data, size_t size, size_t count, void* user)
{
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (!line.empty()) static_cast<std::vector<std::string>*>(user)->push_back(std::move(line));
    return size * count;
}

} // namespace

HttpRequest* HttpRequest::create()
{
    auto* request = new HttpRequest();
    request->autorelease();
    return request;
}

// The first call also starts the worker thread. After destroyInstance() the next call creates a
// fresh client.
HttpClient* HttpClient::getInstance()
{
    auto& instance = instanceSlot();
    if (!instance) instance.reset(new HttpClient());
    return instance.get();
}

void HttpClient::destroyInstance()
{
    auto& instance = instanceSlot();
    if (instance) {
        // Runs while the instance is still in its slot, so a cancel callback that calls
        // getInstance() finds this stopping client, whose send() returns false. The destructor's
        // own shutdown then finds nothing left to do.
        instance->shutdown(true);
        instance.reset();
    }
}

HttpClient::HttpClient()
{
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    // Started last, because run() reads multi_ straight away.
    worker_ = std::thread([this] { run(); });
}

HttpClient::~HttpClient()
{
    // At process exit the owners may already be gone: their requests are released unheard.
    shutdown(false);
    // Comes after the join in shutdown(), as the worker uses the multi handle until it ends.
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::shutdown(bool notifyOwners)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // The worker may be asleep in curl_multi_poll, for up to a second without this call. The join
    // must happen without the mutex held, since the worker locks it on its way out.
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    if (worker_.joinable()) worker_.join();
    // The worker has handed back every running transfer into pending_ on its way out.
    std::deque<std::unique_ptr<Job>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(pending_);
    }
    for (auto& job : dropped) {
        if (notifyOwners) {
            notifyCancelled(job->request);
        } else {
            job->request->markCancelled();
            job->request->release();
        }
    }
}

bool HttpClient::send(HttpRequest* request)
{
    if (!request || !hasWebScheme(request->getUrl())) {
        return false;
    }
    // The job copies what the worker needs, so later changes to the request or the timeouts do not
    // affect a transfer already queued.
    auto job = std::make_unique<Job>();
    job->url = request->getUrl();
    job->type = request->getRequestType();
    job->body = request->getRequestData();
    job->headers = request->getHeaders();
    job->connectTimeout = connectTimeout_;
    job->readTimeout = readTimeout_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return false;
        // Taken after the stopping test, so a refused request keeps its count, and before the job
        // is queued, so the worker never sees a request without its reference. The reference is
        // given back on completion or cancellation.
        request->retain();
        job->request = request;
        pending_.push_back(std::move(job));
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    return true;
}

void HttpClient::setMaxConcurrentTransfers(size_t count)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Zero would keep every job waiting for ever, so it counts as one. Lowering the limit does
        // not stop running transfers; new ones wait until enough have finished.
        maxConcurrent_ = count == 0 ? 1 : count;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

size_t HttpClient::getMaxConcurrentTransfers() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return maxConcurrent_;
}

size_t HttpClient::getPendingCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

size_t HttpClient::getActiveCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
}

// Only jobs that have not started are dropped; running transfers go on to their response callback.
void HttpClient::clearPendingQueue()
{
    std::deque<std::unique_ptr<Job>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(pending_);
    }
    // Outside the lock: an owner may send again from its cancel callback.
    for (auto& job : dropped) notifyCancelled(job->request);
}

void HttpClient::notifyCancelled(HttpRequest* request)
{
    request->markCancelled();
    if (const auto& callback = request->getCancelCallback()) callback(request);
    // Released last, since this may be the final reference and the callback still uses the
    // request.
    request->release();
}

void HttpClient::startTransfers(void* multiHandle)
{
    auto* multi = static_cast<CURLM*>(multiHandle);
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_ || pending_.empty() || active_ >= maxConcurrent_) return;
            job = std::move(pending_.front());
            pending_.pop_front();
            // The slot is claimed under the same lock that checked the limit, before the slower
            // handle setup runs unlocked.
            ++active_;
        }
        auto* transfer = new Transfer();
        transfer->job = std::move(job);
        const Job& j = *transfer->job;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, j.url.c_str());
        // Lets finishTransfer() and the shutdown loop get from the bare handle back to its
        // Transfer.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer);
        // Keeps libcurl from using signals for timeouts, which does not work reliably with several
        // threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collectBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->data);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, collectHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer->responseHeaders);
        if (j.connectTimeout > 0) {
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(j.connectTimeout));
        }
        if (j.readTimeout > 0) {
            // Less than one byte a second for that long counts as a stalled transfer.
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(j.readTimeout));
        }
        for (const auto& header : j.headers) {
            transfer->headerList = curl_slist_append(transfer->headerList, header.c_str());
        }
        if (transfer->headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
        if (j.type == HttpRequest::Type::POST) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // The size is given explicitly because the body may contain zero bytes. libcurl does
            // not copy POSTFIELDS, so the job must keep the body until the handle is gone.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(j.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, j.body.data());
        }
        curl_multi_add_handle(multi, easy);
        running_.push_back(easy);
    }
}

void HttpClient::finishTransfer(void* multiHandle, void* easyHandle, int curlCode)
{
    auto* multi = static_cast<CURLM*>(multiHandle);
    auto* easy = static_cast<CURL*>(easyHandle);
    Transfer* transfer = nullptr;
    // Everything read from the handle must be fetched before curl_easy_cleanup. The header list is
    // freed after that, as the handle refers to it until then.
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
    long status = 0;
    long osErrno = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(transfer->headerList);
    running_.erase(std::find(running_.begin(), running_.end(), easyHandle));

    // An empty description means success. It is built before the transfer, which owns the error
    // buffer, is deleted.
    std::string error = describeTransferError(curlCode, transfer->errorBuffer, osErrno, status);
    HttpRequest* request = transfer->job->request;
    bool succeed = error.empty();
    // Shared pointers let the closure be copied without copying the body, and its contents can
    // still be moved out inside a non-mutable lambda.
    auto data = std::make_shared<std::vector<char>>(std::move(transfer->data));
    auto headers = std::make_shared<std::vector<std::string>>(std::move(transfer->responseHeaders));
    delete transfer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The slot is free before the main thread has run the callback, so the next job need not
        // wait for it.
        --active_;
    }
    HttpClient* client = this;
    runOnMainThread([client, request, succeed, status, error, data, headers] {
        auto* response = new HttpResponse(request);
        request->release(); // the response holds it now
        response->setSucceed(succeed);
        response->setResponseCode(status);
        response->setErrorBuffer(error);
        response->setResponseData(std::move(*data));
        response->setResponseHeaders(std::move(*headers));
        if (const auto& callback = request->getResponseCallback()) callback(client, response);
        response->release();
    });
}

void HttpClient::run()
{
    auto* multi = static_cast<CURLM*>(multi_);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
        }
        startTransfers(multi);
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        bool freedSlot = false;
        // The message is no longer valid once its handle is removed, so the handle and result are
        // passed on as values.
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                finishTransfer(multi, message->easy_handle, message->data.result);
                freedSlot = true;
            }
        }
        // After a finished transfer the loop skips the wait, so a pending job takes the free slot
        // at once.
        if (!freedSlot) {
            // Wakes for socket activity, libcurl's own timers, or curl_multi_wakeup.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }
    // Shutting down: abandon running transfers and give their jobs back for cancellation.
    for (void* handle : running_) {
        auto* easy = static_cast<CURL*>(handle);
        Transfer* transfer = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(transfer->headerList);
        std::lock_guard<std::mutex> lock(mutex_);
        // Put in front, so interrupted jobs are cancelled before those that never started. Moving
        // the job out first keeps it alive when the transfer is deleted.
        pending_.push_front(std::move(transfer->job));
        --active_;
        delete transfer;
    }
    running_.clear();
}

} // namespace engine
