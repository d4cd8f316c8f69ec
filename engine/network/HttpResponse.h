// The outcome of one HTTP request, handed to its completion together with the request.
#pragma once

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/network/HttpRequest.h"

#include <string>
#include <vector>

namespace engine {

// Callers may build one themselves (a refused send reported through the same completion).
class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request) : request_(request) {}

    HttpRequest* getHttpRequest() const { return request_.get(); }

    // True only for a finished transfer with a status in 200-299.
    bool isSucceed() const { return succeed_; }
    void setSucceed(bool succeed) { succeed_ = succeed; }
    long getResponseCode() const { return responseCode_; }
    void setResponseCode(long code) { responseCode_ = code; }
    const std::vector<char>& getResponseData() const { return data_; }
    std::vector<char>* getResponseDataPointer() { return &data_; }
    void setResponseData(std::vector<char> data) { data_ = std::move(data); }
    const std::vector<std::string>& getResponseHeaders() const { return headers_; }
    void setResponseHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }
    // libcurl's error text for a transport failure, "HTTP <code>" for a refused status.
    const std::string& getErrorBuffer() const { return error_; }
    void setErrorBuffer(const std::string& error) { error_ = error; }

private:
    RefPtr<HttpRequest> request_;
    bool succeed_ = false;
    long responseCode_ = 0;
    std::vector<char> data_;
    std::vector<std::string> headers_;
    std::string error_;
};

} // namespace engine
