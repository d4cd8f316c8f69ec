// The first-use guides of the home room and the editor: a layout, a looping hint, one tap.
#pragma once

#include "engine/ui/Layout.h"

#include <functional>
#include <string>

namespace engine::armature {
class Armature;
}

class IndexGuideLayer : public engine::ui::Layout {
public:
    // The six guides; each is shown until tapped once, then never again (a settings flag).
    enum Kind {
        IndexZhuangbaiLayer,
        IndexZhuangbaiDecoLayer,
        IndexZhuangbaiClosetLayer,
        IndexRoomRandomLayer,
        IndexRoomCheckInLayer,
        IndexDecoAddLayer,
    };
    static constexpr int kLoops = 9999;

    // `male` picks the closet guide's boy variant.
    static IndexGuideLayer* create(Kind kind, bool male = false);
    ~IndexGuideLayer() override;

    static bool isPlayed(Kind kind);
    static void setPlayed(Kind kind);
    static const char* settingsKey(Kind kind);

    // Runs when the hint is tapped.
    void setTapCallback(std::function<void()> callback) { tap_ = std::move(callback); }
    Kind getKind() const { return kind_; }
    engine::ui::Widget* getHitWidget() const { return hit_; }
    engine::armature::Armature* getAnimation() const { return animation_; }

private:
    bool initGuide(Kind kind, bool male);

    Kind kind_ = IndexZhuangbaiLayer;
    std::string exportFile_;
    engine::ui::Widget* hit_ = nullptr;
    engine::armature::Armature* animation_ = nullptr;
    std::function<void()> tap_;
};
