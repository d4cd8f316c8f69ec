// The home room's counter bubble: a red dot with a number.
#pragma once

#include "engine/ui/Layout.h"

#include <string>

namespace engine {
class Label;
}

class BubbleLayer : public engine::ui::Layout {
public:
    static constexpr float kSize = 46;
    static constexpr const char* kPicture = "userinterface/home/myhome_liuyan_notif_bg.png";

    static BubbleLayer* create();
    void setNumber(const std::string& text);
    engine::Label* getLabel() const { return label_; }
    // "99+" above 99, else the number.
    static std::string boardText(int count);

private:
    bool initBubble();
    engine::Label* label_ = nullptr;
};
