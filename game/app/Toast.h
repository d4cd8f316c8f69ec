// The one toast of the game: a short text in a dark box in the middle of the screen that goes
// away by itself after two seconds; also the texts of the host's network error codes.
#pragma once

#include "engine/scene/Node.h"

#include <functional>
#include <string>

namespace engine {
class Label;
class Sprite;
}

class Toast : public engine::Node {
public:
    using Callback = std::function<void()>;

    static constexpr float kDuration = 2.0f;

    // Icon kind 0 is the done icon, anything else the attention icon. A new toast replaces the
    // one on screen, and its callback replaces the previous one, which then never runs.
    static void displayToast(const std::string& text, engine::Node* parent, int iconKind, Callback callback = nullptr);
    // Takes the toast away now and runs its callback.
    static void dismiss();
    // Shows the message of a host error code with the attention icon and returns 1; code 0
    // shows `message` when it is not empty and returns 0.
    static int displayNexoNetworkError(int code, engine::Node* parent, const std::string& message);
    // The text a host error code stands for; `message` for code 0.
    static std::string networkErrorText(int code, const std::string& message);

    // The shared toast, or nullptr before the first one (tests look at it).
    static Toast* current();
    engine::Label* getLabel() const { return label_; }
    engine::Node* getBackground() const { return background_; }

private:
    Toast() = default;
    void show(const std::string& text, engine::Node* parent, int iconKind);
    void dismissNow();

    engine::Label* label_ = nullptr;
    engine::Node* background_ = nullptr;
    Callback callback_;
};
