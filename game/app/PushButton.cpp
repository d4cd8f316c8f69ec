// The push button's click sound.
#include "game/app/PushButton.h"

#include "engine/ui/LayoutReader.h"
#include "game/app/ButtonSound.h"

// Plays the shared click sound when a touch ends, then lets the engine button handle the event.
// Construction resets the silence switch from the settings, so a value given to setSilent() lasts
// only until the next button is built.
PushButton::PushButton() { ButtonSound::resetFromSettings(); }

PushButton* PushButton::create() { return engine::createAutoreleased<PushButton>(); }

PushButton* PushButton::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                               engine::ui::TextureResType type)
{
    PushButton* button = create();
    if (button) button->loadTextures(normal, pressed, disabled, type);
    return button;
}

void PushButton::setSilent(bool silent) { ButtonSound::setSilent(silent); }
bool PushButton::isSilent() { return ButtonSound::isSilent(); }

void PushButton::installAsLayoutButton()
{
    engine::ui::LayoutReader::setButtonFactory([]() -> engine::ui::Button* { return PushButton::create(); });
}

void PushButton::onTouchEnded(engine::Touch* touch, engine::Event* event)
{
    // Keeps the button alive to the end of this function, even if the base handling drops its
    // other references.
    engine::RefPtr<PushButton> keep(this);
    ButtonSound::playClick(ringBell_);
    Button::onTouchEnded(touch, event);
}
