// One HTTP request: address, tag, completion, and the owner's cancellation notice.
#pragma once

#include "engine/base/Ref.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class HttpClient;
class HttpResponse;

// Subclass it to carry the owner's own fields: the client hands the very object back with its
// response. Set everything before `HttpClient::send`; the client copies what it needs then.
class HttpRequest : public Ref {
public:
    enum class Type { GET, POST };
    using ResponseCallback = std::function<void(HttpClient*, HttpResponse*)>;
    // Runs instead of the completion when the request is dropped before it started.
    using CancelCallback = std::function<void(HttpRequest*)>;

    HttpRequest() = default;
    // An object owned by the autorelease pool, like every create().
    static HttpRequest* create();

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }
    void setRequestData(const char* data, size_t size) { body_.assign(data, data + size); }
    const std::vector<char>& getRequestData() const { return body_; }
    // Lines such as "Accept: application/json".
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    void setResponseCallback(ResponseCallback callback) { callback_ = std::move(callback); }
    const ResponseCallback& getResponseCallback() const { return callback_; }
    void setCancelCallback(CancelCallback callback) { cancelCallback_ = std::move(callback); }
    const CancelCallback& getCancelCallback() const { return cancelCallback_; }

    // True once the client dropped the request from its pending queue.
    bool isCancelled() const { return cancelled_.load(); }
    void markCancelled() { cancelled_.store(true); }

private:
    std::string url_;
    Type type_ = Type::GET;
    std::string tag_;
    std::vector<char> body_;
    std::vector<std::string> headers_;
    ResponseCallback callback_;
    CancelCallback cancelCallback_;
    std::atomic<bool> cancelled_{false};
};

} // namespace engine
