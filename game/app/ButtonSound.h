// The click sound of push buttons and the one silence switch all buttons share.
#pragma once

#include <string>

// Button clicks obey only this switch, not the effects setting of AudioEngine: each button
// re-reads it from the settings when it is built, and AudioEngine::setEnabled flips it at once.
class ButtonSound {
public:
    static void setSilent(bool silent);
    static bool isSilent();
    // silent = not "AUDIO_ENABLED_CONFIG" (default true); called from every button's constructor.
    static void resetFromSettings();
    // Plays `file` once unless the switch is set or the name is empty; returns the effect id.
    static unsigned playClick(const std::string& file);
};
