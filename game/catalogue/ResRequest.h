// An HTTP request of the resource table: it carries the resource's address and name.
#pragma once

#include "engine/network/HttpRequest.h"

#include <string>

class ResRequest : public engine::HttpRequest {
public:
    ResRequest() = default;
    // `name` is a list name or a catalogue entry id in decimal.
    ResRequest(const std::string& url, const std::string& name) : resourceUrl_(url), resourceName_(name) {}

    const std::string& getResourceUrl() const { return resourceUrl_; }
    void setResourceUrl(const std::string& url) { resourceUrl_ = url; }
    const std::string& getResourceName() const { return resourceName_; }
    void setResourceName(const std::string& name) { resourceName_ = name; }

private:
    std::string resourceUrl_;
    std::string resourceName_;
};
