// Asynchronous HTTP on libcurl: one worker thread, completions on the main thread.
#pragma once

#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// Requests wait in a pending queue until one of a few transfer slots is free. Completions run
// on the main thread (through runOnMainThread) with the request and its response; a request
// dropped by clearPendingQueue gets its cancel callback instead and no completion.
// send, the time-out setters and clearPendingQueue are called on the main thread.
class HttpClient {
public:
    static HttpClient* getInstance();
    // Stops the worker; transfers still running are abandoned and their owners told, like
    // dropped ones, that they were cancelled. (At process exit the owners are not told.)
    static void destroyInstance();

    // Hands the request over (the client keeps its own reference until the completion has
    // run). Refuses, returning false and keeping nothing, a null request, an address that is
    // not http:// or https://, or a client that is shutting down.
    bool send(HttpRequest* request);

    // Seconds allowed for the connection; applies to requests sent afterwards.
    void setTimeoutForConnect(int seconds) { connectTimeout_ = seconds; }
    int getTimeoutForConnect() const { return connectTimeout_; }
    // Seconds a transfer may go without receiving data; not a cap on the whole transfer.
    void setTimeoutForRead(int seconds) { readTimeout_ = seconds; }
    int getTimeoutForRead() const { return readTimeout_; }

    // How many transfers run at once; the rest wait in the pending queue.
    void setMaxConcurrentTransfers(size_t count);
    size_t getMaxConcurrentTransfers() const;

    // Drops every request that has not started: each is marked cancelled and its cancel
    // callback runs inside this call; none of them completes.
    void clearPendingQueue();
    size_t getPendingCount() const;
    size_t getActiveCount() const;

    ~HttpClient();

private:
    struct Job;
    struct Transfer;

    HttpClient();
    void run();
    void shutdown(bool notifyOwners);
    void startTransfers(void* multi);
    void finishTransfer(void* multi, void* easy, int curlCode);
    static void notifyCancelled(HttpRequest* request);

    mutable std::mutex mutex_;
    std::deque<std::unique_ptr<Job>> pending_;
    size_t active_ = 0;
    size_t maxConcurrent_ = 4;
    bool stopping_ = false;
    void* multi_ = nullptr;
    std::vector<void*> running_; // easy handles, touched by the worker only
    std::thread worker_;
    int connectTimeout_ = 30;
    int readTimeout_ = 60;
};

} // namespace engine
