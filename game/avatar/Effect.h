// A small one-shot marker animation (a tap on the floor, on furniture) that can be tapped.
#pragma once

#include "engine/armature/Armature.h"
#include "engine/base/RefPtr.h"
#include "game/room/SingleTouchDelegate.h"
#include "game/room/SingleTouchRecognizer.h"

#include <functional>
#include <string>

class Effect : public engine::armature::Armature, public SingleTouchDelegate {
public:
    using TapCallback = std::function<void(Effect*)>;

    // nullptr for an effect that cannot be registered.
    static Effect* create(const std::string& name, const engine::Vec2& position, bool playNow);
    ~Effect() override;
    void addTouchEventListener(TapCallback callback) { tap_ = std::move(callback); }
    // A touch begins on the effect only inside its bounding box centred on its position.
    bool hitTest(const engine::Vec2& parentPoint) const;
    // A single tap at `parentPoint`: calls the tap callback when it hits.
    bool handleTap(const engine::Vec2& parentPoint);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onSingleTapped(engine::Touch* touch, engine::Event* event) override;

private:
    TapCallback tap_;
    engine::RefPtr<SingleTouchRecognizer> recognizer_;
};
