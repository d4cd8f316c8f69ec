// The game's push button: the engine button plus a click sound under the shared silence switch.
#pragma once

#include "engine/ui/Button.h"
#include "game/app/SharedTexts.h"

#include <string>

// Every button of the game is one of these, the buttons of layout files included once
// installAsLayoutButton() has run. Building a button resets the shared silence switch from
// the settings (silent = not "AUDIO_ENABLED_CONFIG").
class PushButton : public engine::ui::Button {
public:
    static constexpr const char* kDefaultRingBell = kSoundButtonClick;

    PushButton();
    static PushButton* create();
    static PushButton* create(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "",
                              engine::ui::TextureResType type = engine::ui::TextureResType::LOCAL);

    // The click sound of this button; "" keeps it silent.
    void setRingBell(const std::string& name) { ringBell_ = name; }
    const std::string& getRingBell() const { return ringBell_; }
    // The switch all buttons share.
    static void setSilent(bool silent);
    static bool isSilent();

    // Makes LayoutReader build its buttons as push buttons.
    static void installAsLayoutButton();

    // A touch that began on the button plays the click before the end is handled as usual.
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

private:
    std::string ringBell_ = kDefaultRingBell;
};
