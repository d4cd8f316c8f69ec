// A batch tag as a reference-counted object, the payload of "kDownloadNotificationAllDone".
#pragma once

#include "engine/base/Ref.h"

#include <string>

class TagText : public engine::Ref {
public:
    explicit TagText(std::string text) : text_(std::move(text)) {}
    const std::string& getText() const { return text_; }

private:
    std::string text_;
};
